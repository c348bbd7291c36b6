#pragma once

#include "context/access_table.h"
#include "context/permission_catalogue.h"

namespace quillmar::framework {

// Placeholder: holds the catalogues and the table; decides nothing yet.
class AccessAuthority {
 public:
  AccessAuthority() = default;
  AccessAuthority(context::CatalogueMap catalogues, context::AccessTable table)
      : catalogues_(std::move(catalogues)), table_(std::move(table)) {}

  const context::CatalogueMap& catalogues() const { return catalogues_; }
  const context::AccessTable& table() const { return table_; }

 private:
  context::CatalogueMap catalogues_;
  context::AccessTable table_;
};

}  // namespace quillmar::framework
