/*
 * Decides whether a caller may run a command. resolve looks the key up in the table's denied and
 * allowed maps and keeps the allowed entries whose caller context and window or webview label fit
 * the caller. Every lookup takes the authority's mutex. The scope-form cache stores converted
 * plugin scopes behind a type-erased pointer, keyed by plugin and form type.
 */
#include "context/access_authority.h"

#include <algorithm>
#include <optional>

#include "base/url.h"

namespace quillmar::context {
namespace {

// The same error covers a denied key, an unknown key and a key with no fitting entry, so they
// cannot be told apart.
Error refusal(std::string_view key) {
  return Error{ErrorKind::acl, "Command " + std::string{key} + " not allowed by ACL"};
}

bool any_matches(const std::vector<base::WildcardPattern>& patterns, std::string_view label) {
  return std::ranges::any_of(patterns,
                             [&](const base::WildcardPattern& p) { return p.matches(label); });
}

// The caller's address, parsed at most once per decision and only if a remote entry asks.
class CallerAddress {
 public:
  explicit CallerAddress(const CallerOrigin& origin) : origin_(origin) {}

  // A caller with a page is matched on it, and its address is never parsed. Otherwise the parse
  // result, failure included, is kept in parsed_ so later remote entries reuse it.
  bool matches(const OriginPattern& pattern) {
    if (origin_.page) return pattern.compiled.matches(*origin_.page);
    if (!parsed_) parsed_.emplace(base::Url::parse(origin_.address));
    // An address that does not parse cannot be tested, which counts as no match.
    return *parsed_ && pattern.compiled.matches(**parsed_);
  }

 private:
  const CallerOrigin& origin_;
  std::optional<Result<base::Url>> parsed_;
};

bool context_matches(const CallerContext& context, const CallerOrigin& origin,
                     CallerAddress& address) {
  // A local entry admits only local callers, and a remote entry admits only remote callers whose
  // address fits its origin pattern.
  if (context.is_local()) return origin.kind == Caller::local;
  return origin.kind == Caller::remote && address.matches(*context.origin());
}

bool applies(const AccessEntry& entry, std::string_view window_label,
             std::string_view webview_label, const CallerOrigin& origin, CallerAddress& address) {
  if (!context_matches(entry.context, origin, address)) return false;
  // An entry with neither window nor webview patterns never applies.
  return any_matches(entry.webviews, webview_label) || any_matches(entry.windows, window_label);
}

}  // namespace

AccessAuthority::AccessAuthority(CatalogueMap catalogues, AccessTable table)
    : catalogues_(std::move(catalogues)), table_(std::move(table)) {}

// The mutex is not moved; the new authority has its own unlocked one.
AccessAuthority::AccessAuthority(AccessAuthority&& other) noexcept
    : catalogues_(std::move(other.catalogues_)),
      table_(std::move(other.table_)),
      scope_forms_(std::move(other.scope_forms_)) {}

AccessAuthority& AccessAuthority::operator=(AccessAuthority&& other) noexcept {
  catalogues_ = std::move(other.catalogues_);
  table_ = std::move(other.table_);
  scope_forms_ = std::move(other.scope_forms_);
  return *this;
}

Result<std::vector<AccessEntry>> AccessAuthority::resolve(std::string_view key,
                                                          std::string_view window_label,
                                                          std::string_view webview_label,
                                                          const CallerOrigin& origin) const {
  std::lock_guard lock{mutex_};
  // Denial wins: a key listed in both maps is refused before its allowed entries are looked at.
  if (table_.denied.contains(key)) return std::unexpected(refusal(key));
  auto found = table_.allowed.find(key);
  if (found == table_.allowed.end()) return std::unexpected(refusal(key));
  CallerAddress address{origin};
  std::vector<AccessEntry> applicable;
  for (const auto& entry : found->second) {
    // Matching entries are copied out, and a remote entry's compiled origin pattern is shared
    // through its pointer.
    if (applies(entry, window_label, webview_label, origin, address)) applicable.push_back(entry);
  }
  if (applicable.empty()) return std::unexpected(refusal(key));
  return applicable;
}

bool AccessAuthority::has_app_catalogue() const {
  std::lock_guard lock{mutex_};
  return catalogues_.contains(kAppAclName);
}

const PluginScope& AccessAuthority::global_scope(std::string_view plugin) const {
  static const PluginScope empty;
  std::lock_guard lock{mutex_};
  auto found = table_.global_scopes.find(plugin);
  // The returned reference points into table_ or a static empty scope and is read after the lock
  // is released.
  return found == table_.global_scopes.end() ? empty : found->second;
}

std::shared_ptr<const void> AccessAuthority::cached_form(const FormKey& key) const {
  std::lock_guard lock{mutex_};
  auto found = scope_forms_.find(key);
  return found == scope_forms_.end() ? nullptr : found->second;
}

std::shared_ptr<const void> AccessAuthority::keep_form(FormKey key,
                                                       std::shared_ptr<const void> form) const {
  std::lock_guard lock{mutex_};
  // Two first requests may race; both get the form that was kept first.
  return scope_forms_.try_emplace(std::move(key), std::move(form)).first->second;
}

}  // namespace quillmar::context
