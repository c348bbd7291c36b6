#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/url.h"

namespace quillmar::context {

// Who is calling, as the framework classifies the calling page's address.
enum class Caller { local, remote };

struct CallerOrigin {
  Caller kind = Caller::remote;
  std::string address;  // the calling page's full address (what remote patterns are tested on)
  // The same address parsed, when the classifier had it, so a decision need not parse it again.
  std::optional<base::Url> page{};
};

// The host under which the framework would serve content the program carries itself, and the
// address scheme it registers for its own traffic.
inline constexpr std::string_view kContentHost = "quillmar.localhost";
inline constexpr std::string_view kIpcScheme = "quillmar-ipc";

// What makes a page the program's own content.
struct CallerRules {
  std::string content_host{kContentHost};
  std::vector<std::string> registered_schemes{std::string{kIpcScheme}};
};

// Local for our own content (http/https on the content host, or on "<registered
// scheme>.localhost"); every other page is remote, with its full address.
CallerOrigin classify_caller(const base::Url& page, const CallerRules& rules);

// The same for an address not yet parsed: one that does not parse is a remote caller, which no
// origin pattern matches.
CallerOrigin classify_caller(std::string_view page_address, const CallerRules& rules);

}  // namespace quillmar::context
