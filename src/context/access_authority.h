#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "base/error.h"
#include "context/access_table.h"
#include "context/caller_origin.h"
#include "context/permission_catalogue.h"

namespace quillmar::context {

// The catalogue name reserved for the application's own commands, and the global-scope name they
// would be served under.
inline constexpr std::string_view kAppAclName = "__app-acl__";

// Decides which page commands the access table admits and hands out the plugins' global scopes.
// Decisions are serialised by the authority's own lock; what they return is copied out, so nothing
// of the table is used after the lock is released.
class AccessAuthority {
 public:
  AccessAuthority() = default;
  AccessAuthority(CatalogueMap catalogues, AccessTable table);
  // Moving is for handing the authority over before any page can call; it takes no lock.
  AccessAuthority(AccessAuthority&& other) noexcept;
  AccessAuthority& operator=(AccessAuthority&& other) noexcept;

  // The entries that admit `key` for this caller, in table order, or
  // Error{ErrorKind::acl, "Command KEY not allowed by ACL"}.
  Result<std::vector<AccessEntry>> resolve(std::string_view key, std::string_view window_label,
                                           std::string_view webview_label,
                                           const CallerOrigin& origin) const;

  // Whether the application has a catalogue of its own commands (kAppAclName).
  bool has_app_catalogue() const;

  // The global scope of `plugin`; an empty one for a plugin without an entry.
  const PluginScope& global_scope(std::string_view plugin) const;

  // The plugin's global scope in the plugin's own form: `convert(const PluginScope&)` returns
  // Result<Form> and runs at the first request for this plugin and form; its result is reused
  // after. A failed conversion is not kept, so the next request tries again.
  template <class Form, class Convert>
  Result<std::shared_ptr<const Form>> scope_form(std::string_view plugin, Convert&& convert) const;

  const CatalogueMap& catalogues() const { return catalogues_; }
  const AccessTable& table() const { return table_; }

 private:
  using FormKey = std::pair<std::string, std::type_index>;

  std::shared_ptr<const void> cached_form(const FormKey& key) const;
  std::shared_ptr<const void> keep_form(FormKey key, std::shared_ptr<const void> form) const;

  mutable std::mutex mutex_;
  CatalogueMap catalogues_;
  AccessTable table_;
  mutable std::map<FormKey, std::shared_ptr<const void>> scope_forms_;
};

template <class Form, class Convert>
Result<std::shared_ptr<const Form>> AccessAuthority::scope_form(std::string_view plugin,
                                                                Convert&& convert) const {
  FormKey key{std::string{plugin}, std::type_index{typeid(Form)}};
  if (auto cached = cached_form(key)) return std::static_pointer_cast<const Form>(cached);
  // Converted without the lock held: the table is immutable, and the plugin's code must not run
  // under the lock that every decision takes.
  Result<Form> form = std::forward<Convert>(convert)(global_scope(plugin));
  if (!form) return std::unexpected(form.error());
  auto kept = keep_form(std::move(key), std::make_shared<const Form>(std::move(*form)));
  return std::static_pointer_cast<const Form>(kept);
}

}  // namespace quillmar::context
