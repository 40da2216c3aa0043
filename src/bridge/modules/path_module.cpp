#include "bridge/modules/path_module.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "bridge/modules/args.hpp"
#include "bridge/script_template.hpp"
#include "page_scripts.hpp"

namespace fendrel::bridge {

namespace {

struct DirectoryName {
    std::string_view name;
    KnownFolder folder;
    // Below the folder: "" for the folder itself, "<id>" for the application's own folder.
    std::string_view below;
};

// A placeholder for the identifier. `resolve_directory` replaces exactly this many characters at
// the start of `below`, so each non-empty `below` in the table must begin with it.
constexpr std::string_view kAppFolder = "<id>";
// Both systems' rules take "/" for a separator.
constexpr std::string_view kAppLogFolder = "<id>/logs";

// Searched from the top by exact, case-sensitive name. Several names share a folder: `data` and
// `appData` differ only in the part below it.
constexpr std::array kDirectories{
    DirectoryName{"home", KnownFolder::home, ""},
    DirectoryName{"audio", KnownFolder::music, ""},
    DirectoryName{"cache", KnownFolder::cache, ""},
    DirectoryName{"config", KnownFolder::config, ""},
    DirectoryName{"data", KnownFolder::roaming_app_data, ""},
    DirectoryName{"localData", KnownFolder::local_app_data, ""},
    DirectoryName{"desktop", KnownFolder::desktop, ""},
    DirectoryName{"document", KnownFolder::documents, ""},
    DirectoryName{"download", KnownFolder::downloads, ""},
    DirectoryName{"picture", KnownFolder::pictures, ""},
    DirectoryName{"public", KnownFolder::public_documents, ""},
    DirectoryName{"video", KnownFolder::videos, ""},
    DirectoryName{"template", KnownFolder::templates, ""},
    DirectoryName{"temp", KnownFolder::temp, ""},
    DirectoryName{"resource", KnownFolder::executable_folder, ""},
    DirectoryName{"appConfig", KnownFolder::config, kAppFolder},
    DirectoryName{"appData", KnownFolder::roaming_app_data, kAppFolder},
    DirectoryName{"appLocalData", KnownFolder::local_app_data, kAppFolder},
    DirectoryName{"appCache", KnownFolder::cache, kAppFolder},
    DirectoryName{"appLog", KnownFolder::local_app_data, kAppLogFolder},
};

// Windows has no such folders: "executable", "font", "runtime".
constexpr std::array<std::string_view, 3> kFoldersElsewhere{"executable", "font", "runtime"};

}  // namespace

PathModule::PathModule(std::string identifier, std::shared_ptr<const PathPlatform> platform,
                       const PathRules& rules)
    : identifier_(std::move(identifier)), platform_(std::move(platform)), rules_(rules) {}

std::string_view PathModule::name() const {
    return "path";
}

std::optional<PageScript> PathModule::page_script() const {
    return PageScript{
        fill_template(scripts::path_js(),
                      {
                          {"__TEMPLATE_sep__", script_value(std::string(rules_.separator))},
                          {"__TEMPLATE_delimiter__", script_value(std::string(rules_.delimiter))},
                      }),
        FrameScope::main_frame_only};
}

base::Result<std::string> PathModule::resolve_directory(std::string_view directory) const {
    for (const DirectoryName& entry : kDirectories) {
        if (entry.name != directory) {
            continue;
        }
        std::optional<std::string> base =
            platform_ ? platform_->known_folder(entry.folder) : std::nullopt;
        if (!base) {
            return std::unexpected(base::Error("unknown path"));
        }
        if (entry.below.empty()) {
            return std::move(*base);
        }
        std::string below(entry.below);
        below.replace(0, kAppFolder.size(), identifier_);
        const std::array<std::string, 2> parts{std::move(*base), std::move(below)};
        return rules_.join(parts);
    }
    for (std::string_view elsewhere : kFoldersElsewhere) {
        if (elsewhere == directory) {
            return std::unexpected(base::Error("unknown path"));
        }
    }
    return std::unexpected(base::Error("unknown directory `" + std::string(directory) + "`"));
}

HandleResult PathModule::handle(InvokeRequest request, Responder responder, const Invocation&) {
    const std::string& command = request.command;
    const auto bad = [&](const base::Error& why) {
        return std::unexpected(base::Error(args::invalid(command, why)));
    };
    auto answer = [&]() -> base::Result<nlohmann::json> {
        auto arguments = args::object(request.body);
        if (!arguments) {
            return bad(arguments.error());
        }
        const nlohmann::json& object = **arguments;
        if (command == "resolve" || command == "join") {
            auto paths = args::text_list(object, "paths");
            if (!paths) {
                return bad(paths.error());
            }
            if (command == "join") {
                return nlohmann::json(rules_.join(*paths));
            }
            bool needed = false;
            std::string result = rules_.resolve(*paths, [&] {
                needed = true;
                auto current = platform_ ? platform_->current_directory() : std::nullopt;
                return current.value_or(std::string());
            });
            if (needed && !rules_.is_absolute(result)) {
                return std::unexpected(base::Error("the current directory is not known"));
            }
            return nlohmann::json(std::move(result));
        }
        if (command == "resolve_directory") {
            auto directory = args::text(object, "directory");
            if (!directory) {
                return bad(directory.error());
            }
            auto below = args::optional_text(object, "path");
            if (!below) {
                return bad(below.error());
            }
            auto folder = resolve_directory(*directory);
            if (!folder) {
                return std::unexpected(folder.error());
            }
            if (!*below) {
                return nlohmann::json(std::move(*folder));
            }
            const std::array<std::string, 2> parts{std::move(*folder), std::move(**below)};
            return nlohmann::json(rules_.join(parts));
        }
        auto path = args::text(object, "path");
        if (!path) {
            return bad(path.error());
        }
        if (command == "normalize") {
            return nlohmann::json(rules_.normalize(*path));
        }
        if (command == "dirname") {
            return nlohmann::json(rules_.dirname(*path));
        }
        if (command == "extname") {
            return nlohmann::json(rules_.extname(*path));
        }
        if (command == "is_absolute") {
            return nlohmann::json(rules_.is_absolute(*path));
        }
        auto suffix = args::optional_text(object, "ext");
        if (!suffix) {
            return bad(suffix.error());
        }
        return nlohmann::json(rules_.basename(*path, suffix->value_or(std::string())));
    };

    static constexpr std::array<std::string_view, 8> kCommands{
        "resolve_directory", "resolve", "normalize", "join",
        "dirname",           "extname", "basename",  "is_absolute"};
    if (std::find(kCommands.begin(), kCommands.end(), command) == kCommands.end()) {
        return Declined{std::move(responder)};
    }

    base::Result<nlohmann::json> result = answer();
    if (result) {
        std::move(responder)(json_answer(*result));
    } else {
        std::move(responder).reject(result.error().message());
    }
    return Handled{};
}

}  // namespace fendrel::bridge
