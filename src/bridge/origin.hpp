#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/url.hpp"
#include "bridge/access_policy.hpp"
#include "bridge/platform_profile.hpp"

namespace fendrel::bridge {

// The host under which pages reach the shell's own content scheme on the "http" address form.
inline constexpr std::string_view kContentHost = "sorel.localhost";

// Decides whether a request comes from the shell's own content (local) or from anywhere else
// (remote). Remote is the answer whenever the address is not plainly one of the shell's own.
class OriginClassifier {
  public:
    // `asset_base`: the absolute address the shell's own pages are served from, when there is
    // one; otherwise the content origin plays that part. `form` is the address form under
    // which the engine's pages reach the shell's schemes (the page bridge passes its platform's).
    explicit OriginClassifier(std::optional<base::Url> asset_base = std::nullopt,
                              ShellSchemeForm form = ShellSchemeForm::http_host);

    // The result may view `url`, which must outlive it.
    OriginClass classify(const base::Url& url) const;

    // Schemes of the application's own, reached by pages under the same address form.
    void add_application_scheme(std::string name);

  private:
    bool is_application_scheme(std::string_view name) const;
    bool is_own_scheme_address(const base::Url& url, std::string_view name) const;
    std::optional<std::string_view> application_scheme_of(const base::Url& url) const;

    std::optional<base::Url> asset_base_;
    ShellSchemeForm form_;
    mutable std::mutex schemes_mutex_;
    std::vector<std::string> application_schemes_;
};

}  // namespace fendrel::bridge
