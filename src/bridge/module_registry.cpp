/*
 * Keeps the modules in a vector and finds one by comparing names in order, under a mutex that
 * every method takes. A request's responder is always in one place: moved into the handler of the
 * matching module, or handed back inside the result so that the caller can refuse.
 */
#include "bridge/module_registry.hpp"

#include <algorithm>

namespace fendrel::bridge {

base::Result<void> ModuleRegistry::add(std::shared_ptr<Module> module) {
    if (!module) {
        return std::unexpected(base::Error("a module must not be empty"));
    }
    std::scoped_lock lock(mutex_);
    // The name check and the insertion share one lock, so two threads adding the same name cannot
    // both succeed.
    const bool taken = std::any_of(modules_.begin(), modules_.end(), [&](const auto& existing) {
        return existing->name() == module->name();
    });
    if (taken) {
        return std::unexpected(
            base::Error("module " + std::string(module->name()) + " is already registered"));
    }
    modules_.push_back(std::move(module));
    return {};
}

RouteResult ModuleRegistry::route(std::string_view module_name, InvokeRequest request,
                                  Responder responder, const Invocation& invocation) const {
    std::scoped_lock lock(mutex_);
    for (const auto& module : modules_) {
        if (module->name() != module_name) {
            continue;
        }
        // The request and the responder are given away here, so no later module could be tried;
        // both outcomes return at once.
        HandleResult result = module->handle(std::move(request), std::move(responder), invocation);
        if (auto* declined = std::get_if<Declined>(&result)) {
            return Declined{std::move(declined->responder)};
        }
        return Handled{};
    }
    // Nothing was moved in the loop unless a name matched, so the responder is still whole here.
    return ModuleMissing{std::move(responder)};
}

std::vector<PageScript> ModuleRegistry::page_scripts() const {
    std::scoped_lock lock(mutex_);
    std::vector<PageScript> scripts;
    for (const auto& module : modules_) {
        if (auto script = module->page_script()) {
            scripts.push_back(std::move(*script));
        }
    }
    return scripts;
}

std::vector<std::string> ModuleRegistry::names() const {
    std::scoped_lock lock(mutex_);
    std::vector<std::string> names;
    names.reserve(modules_.size());
    for (const auto& module : modules_) {
        names.emplace_back(module->name());
    }
    return names;
}

}  // namespace fendrel::bridge
