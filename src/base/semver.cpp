// Placeholder; replaced by the full SemVer 2.0.0 parser.
#include "base/semver.h"

#include <charconv>

namespace quillmar::base {

Result<SemVer> SemVer::parse(std::string_view text) {
  SemVer v;
  auto* p = text.data();
  auto* end = text.data() + text.size();
  for (auto* part : {&v.major, &v.minor, &v.patch}) {
    auto [next, ec] = std::from_chars(p, end, *part);
    if (ec != std::errc{}) return fail("SemVer", "invalid version");
    p = next;
    if (p != end && *p == '.') ++p;
  }
  return v;
}

std::string SemVer::to_string() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::strong_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  return a.patch <=> b.patch;
}

}  // namespace quillmar::base
