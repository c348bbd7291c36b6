#pragma once

// The capabilities resolved against the permission catalogues, as constant data. The generator
// (tools/generate_access_table.py) writes the definitions into the build tree; the origin of remote
// grants is not part of it, since it comes from the configuration variant.

#include <cstdint>
#include <span>
#include <string_view>

namespace quillmar::context::grants {

enum class ContextKind : std::uint8_t { local, remote };

struct EntryData {
  ContextKind context;
  std::span<const std::string_view> windows;
  std::span<const std::string_view> webviews;
};

struct KeyData {
  std::string_view key;
  std::span<const EntryData> entries;
};

// One scope entry: a map with a single text member ({"path": "$HOME/**"}).
struct ScopeEntryData {
  std::string_view member;
  std::string_view text;
};

struct PluginScopeData {
  std::string_view plugin;
  std::span<const ScopeEntryData> allow;
  std::span<const ScopeEntryData> deny;
};

// Each in ascending byte order of its keys.
std::span<const KeyData> allowed_commands();
std::span<const KeyData> denied_commands();
std::span<const PluginScopeData> global_scopes();

}  // namespace quillmar::context::grants
