#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quillmar::base {

// A Semantic Versioning 2.0.0 version. Ordering follows SemVer precedence (major, minor, patch,
// then pre-release), with build metadata compared last so that two different versions never
// compare equal: no build metadata ranks below any, and build identifiers compare like
// pre-release identifiers (numeric ones by value and below alphanumeric ones, a shorter list
// below a longer one it begins), equal numeric values then ordered by their text ("01" < "1").
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;    // pre-release identifiers
  std::vector<std::string> build;  // build metadata identifiers

  static Result<SemVer> parse(std::string_view text);
  std::string to_string() const;

  friend std::strong_ordering operator<=>(const SemVer& a, const SemVer& b);
  friend bool operator==(const SemVer& a, const SemVer& b) = default;
};

}  // namespace quillmar::base
