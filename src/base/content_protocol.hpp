#pragma once

// The scheme under which a web view reaches the shell's own schemes, where the engine serves
// them as addresses on "http" or "https" rather than under their own names.
namespace fendrel::base {

enum class ContentProtocol { http, https };

}  // namespace fendrel::base
