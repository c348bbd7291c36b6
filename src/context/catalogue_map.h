#pragma once

#include "context/permission_catalogue.h"

namespace quillmar::context {

// The sixteen permission catalogues from the program's constant data, each built whole and
// inserted in name order.
CatalogueMap build_catalogue_map();

}  // namespace quillmar::context
