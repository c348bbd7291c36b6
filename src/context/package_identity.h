/*
 * The package's product name and parsed version are owned; authors, description and package name
 * are views of the compiled-in text.
 */
#pragma once

#include <string>
#include <string_view>

#include "base/semver.h"

namespace quillmar::context {

struct PackageIdentity {
  std::string product_name;
  base::SemVer version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;

  friend bool operator==(const PackageIdentity&, const PackageIdentity&) = default;
};

}  // namespace quillmar::context
