#pragma once

#include <string_view>
#include <vector>

#include "base/error.h"
#include "context/access_table.h"
#include "context/permission_catalogue.h"
#include "framework/access/caller_origin.h"

namespace quillmar::framework {

// Placeholder until the access table lands: holds the catalogues and the table and refuses every
// command it is asked about.
class AccessAuthority {
 public:
  AccessAuthority() = default;
  AccessAuthority(context::CatalogueMap catalogues, context::AccessTable table)
      : catalogues_(std::move(catalogues)), table_(std::move(table)) {}

  // The entries that admit `key` for this caller, or Error{"Acl", "Command KEY not allowed by ACL"}.
  Result<std::vector<context::AccessEntry>> resolve(std::string_view key,
                                                    std::string_view window_label,
                                                    std::string_view webview_label,
                                                    const CallerOrigin& origin) const {
    (void)window_label, (void)webview_label, (void)origin;
    return fail("Acl", "Command " + std::string{key} + " not allowed by ACL");
  }

  // Whether the application has a catalogue of its own commands ("__app-acl__").
  bool has_app_catalogue() const { return false; }

  const context::CatalogueMap& catalogues() const { return catalogues_; }
  const context::AccessTable& table() const { return table_; }

 private:
  context::CatalogueMap catalogues_;
  context::AccessTable table_;
};

}  // namespace quillmar::framework
