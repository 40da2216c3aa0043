#include "bridge/script_template.hpp"

#include "bridge/invoke.hpp"
#include "bridge/names.hpp"
#include "bridge/text.hpp"
#include "page_scripts.hpp"

namespace fendrel::bridge {

std::string script_value(const nlohmann::json& value) {
    // Escaping comes after the JSON dump, so the JSON's own backslashes survive the script
    // literal: the text it's becomes JSON.parse('"it\'s"').
    return "JSON.parse('" + escape_single_quoted(dump_json(value)) + "')";
}

std::string fill_template(std::string_view text, std::initializer_list<Placeholder> placeholders) {
    std::string result(text);
    for (const Placeholder& placeholder : placeholders) {
        if (placeholder.name.empty()) {
            continue;
        }
        std::string next;
        next.reserve(result.size());
        std::size_t from = 0;
        for (std::size_t at = result.find(placeholder.name); at != std::string::npos;
             at = result.find(placeholder.name, from)) {
            next.append(result, from, at - from);
            next += placeholder.replacement;
            from = at + placeholder.name.size();
        }
        next.append(result, from);
        result = std::move(next);
    }
    return result;
}

std::string render_request_transport(std::string_view invoke_key, std::string_view os_name) {
    return fill_template(
        scripts::request_transport_js(),
        {
            {"__RAW_process_ipc_message_fn__", std::string(scripts::process_ipc_message_js())},
            {"__TEMPLATE_os_name__", script_value(std::string(os_name))},
            {"__TEMPLATE_fetch_channel_data_command__",
             script_value(std::string(kChannelFetchCommand))},
            {"__TEMPLATE_invoke_key__", script_value(std::string(invoke_key))},
        });
}

}  // namespace fendrel::bridge
