#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/url_pattern.h"
#include "base/wildcard.h"
#include "context/scope_value.h"

namespace quillmar::context {

// The text a remote grant was written with and its compiled form; never changed once built.
struct OriginPattern {
  std::string text;
  base::UrlPattern compiled;
};

struct LocalCaller {};

struct RemoteCaller {
  // Copies of an entry share the compiled pattern, so copying one out of the table costs a
  // reference count, not a compile.
  std::shared_ptr<const OriginPattern> origin;
};

// Which kind of page an entry admits: the program's own content, or pages whose address matches
// an origin pattern.
class CallerContext {
 public:
  CallerContext() = default;  // local
  static CallerContext local() { return CallerContext{LocalCaller{}}; }
  static CallerContext remote(std::shared_ptr<const OriginPattern> origin) {
    return CallerContext{RemoteCaller{std::move(origin)}};
  }

  bool is_local() const { return std::holds_alternative<LocalCaller>(caller_); }
  // The origin pattern of a remote context, null for a local one.
  const OriginPattern* origin() const {
    auto* remote = std::get_if<RemoteCaller>(&caller_);
    return remote ? remote->origin.get() : nullptr;
  }

 private:
  explicit CallerContext(std::variant<LocalCaller, RemoteCaller> caller)
      : caller_(std::move(caller)) {}

  std::variant<LocalCaller, RemoteCaller> caller_;
};

// One grant of one command.
struct AccessEntry {
  CallerContext context;
  std::vector<base::WildcardPattern> windows;
  std::vector<base::WildcardPattern> webviews;
  std::optional<std::uint64_t> scope;
};

// The scope entries that bound every command of one plugin.
struct PluginScope {
  std::vector<ScopeValue> allow;
  std::vector<ScopeValue> deny;
};

using AccessEntryList = std::vector<AccessEntry>;
// std::less<> orders std::string keys byte-wise (char_traits<char> compares as unsigned char)
// and lets lookups take a string_view without making a string.
using CommandMap = std::map<std::string, AccessEntryList, std::less<>>;
using CommandScopeMap = std::map<std::uint64_t, PluginScope>;
using GlobalScopeMap = std::map<std::string, PluginScope, std::less<>>;

struct AccessTable {
  CommandMap allowed;
  CommandMap denied;
  CommandScopeMap command_scopes;
  GlobalScopeMap global_scopes;
};

// Builds the table from the generated grant data. Every pattern is compiled here, once per entry;
// a pattern that fails to compile is a fatal stop of the context build.
AccessTable build_access_table(std::string_view remote_origin);

}  // namespace quillmar::context
