#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "bridge/module.hpp"

namespace fendrel::bridge {

// No module of the requested name; the responder comes back for the refusal.
struct ModuleMissing {
    Responder responder;
};
using RouteResult = std::variant<Handled, Declined, ModuleMissing>;

// The registered built-in modules, in registration order, behind one lock.
class ModuleRegistry {
  public:
    // Fails when a module of that name is already registered.
    base::Result<void> add(std::shared_ptr<Module> module);

    // Hands the request to the module of that name. The lock is held while the handler runs, so
    // a handler must not route another request itself.
    RouteResult route(std::string_view module_name, InvokeRequest request, Responder responder,
                      const Invocation& invocation) const;

    // The modules' page scripts, in registration order.
    std::vector<PageScript> page_scripts() const;
    std::vector<std::string> names() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Module>> modules_;
};

}  // namespace fendrel::bridge
