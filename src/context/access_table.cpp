/*
 * Turns the generated constant grant data into the runtime access table. Each allowed and denied
 * command key gets a list of entries with compiled window and webview label patterns and a caller
 * context. Each plugin gets its global allow and deny scopes. A pattern that fails to compile
 * stops the build through fatal_in_context_build.
 */
#include "context/access_table.h"

#include <utility>

#include "context/access_grants.h"
#include "context/fatal.h"

namespace quillmar::context {
namespace {

std::vector<base::WildcardPattern> compile_labels(std::span<const std::string_view> labels) {
  std::vector<base::WildcardPattern> patterns;
  patterns.reserve(labels.size());
  for (auto label : labels) {
    auto pattern = base::WildcardPattern::compile(label);
    if (!pattern) fatal_in_context_build("label pattern", pattern.error());
    patterns.push_back(std::move(*pattern));
  }
  return patterns;
}

CallerContext make_context(grants::ContextKind kind, std::string_view remote_origin) {
  // Local contexts ignore remote_origin. Each remote entry compiles it anew and owns its own
  // shared OriginPattern.
  if (kind == grants::ContextKind::local) return CallerContext::local();
  auto compiled = base::UrlPattern::compile(remote_origin);
  if (!compiled) fatal_in_context_build("remote origin pattern", compiled.error());
  return CallerContext::remote(std::make_shared<const OriginPattern>(
      OriginPattern{std::string{remote_origin}, std::move(*compiled)}));
}

AccessEntry make_entry(const grants::EntryData& data, std::string_view remote_origin) {
  auto context = make_context(data.context, remote_origin);
  auto windows = compile_labels(data.windows);
  auto webviews = compile_labels(data.webviews);
  // Entries built here carry no command scope.
  return AccessEntry{std::move(context), std::move(windows), std::move(webviews), std::nullopt};
}

CommandMap build_commands(std::span<const grants::KeyData> keys, std::string_view remote_origin) {
  CommandMap commands;
  for (const auto& key : keys) {
    AccessEntryList entries;
    entries.reserve(key.entries.size());
    for (const auto& entry : key.entries) entries.push_back(make_entry(entry, remote_origin));
    // insert_or_assign keeps the last entry list if the data repeats a key.
    commands.insert_or_assign(std::string{key.key}, std::move(entries));
  }
  return commands;
}

std::vector<ScopeValue> build_scope_list(std::span<const grants::ScopeEntryData> entries) {
  std::vector<ScopeValue> list;
  list.reserve(entries.size());
  for (const auto& entry : entries) {
    ScopeValue::Map member;
    member.insert_or_assign(std::string{entry.member}, ScopeValue{std::string{entry.text}});
    list.emplace_back(std::move(member));
  }
  return list;
}

GlobalScopeMap build_global_scopes() {
  GlobalScopeMap scopes;
  for (const auto& scope : grants::global_scopes()) {
    PluginScope plugin_scope{build_scope_list(scope.allow), build_scope_list(scope.deny)};
    scopes.insert_or_assign(std::string{scope.plugin}, std::move(plugin_scope));
  }
  return scopes;
}

}  // namespace

AccessTable build_access_table(std::string_view remote_origin) {
  AccessTable table;
  table.allowed = build_commands(grants::allowed_commands(), remote_origin);
  table.denied = build_commands(grants::denied_commands(), remote_origin);
  // command_scopes is left empty; only the allowed, denied and global scopes come from the grant
  // data.
  table.global_scopes = build_global_scopes();
  return table;
}

}  // namespace quillmar::context
