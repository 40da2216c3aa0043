#pragma once

#include <string_view>

// Names that the page scripts and the shell share.
namespace fendrel::bridge {

inline constexpr std::string_view kModuleCommandPrefix = "plugin:";
inline constexpr std::string_view kChannelModuleName = "__SOREL_CHANNEL__";
inline constexpr std::string_view kChannelFetchCommand = "plugin:__SOREL_CHANNEL__|fetch";
inline constexpr std::string_view kChannelIdHeader = "Sorel-Channel-Id";
inline constexpr std::string_view kRequestSchemeName = "ipc";
inline constexpr std::string_view kContentSchemeName = "sorel";

}  // namespace fendrel::bridge
