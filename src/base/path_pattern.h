#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/glob.h"

namespace quillmar::base {

struct PathMatchOptions {
  bool case_sensitive = false;               // false: ASCII letters match either case
  bool require_literal_leading_dot = false;  // true: wildcards never match a name's leading "."
};

// A file-system path pattern. "/" and "\" both separate components; "*", "?" and "[...]" match
// within one component; "**" as a whole component matches any number of components (at least
// one when it ends the pattern). A path with a "." or ".." component never matches: patterns
// bound resolved paths, and such a component could step out of the folder a pattern names.
class PathPattern {
 public:
  static Result<PathPattern> compile(std::string_view text, PathMatchOptions options = {});

  bool matches(std::string_view path) const;
  const std::string& text() const { return text_; }

 private:
  struct Component {
    bool recursive = false;
    std::vector<glob_detail::GlobToken> tokens;
  };

  bool match_from(std::size_t index, std::string_view path, std::size_t pos, bool done) const;
  bool component_matches(const Component& component, std::string_view name) const;

  std::string text_;
  std::vector<Component> components_;
  glob_detail::GlobRules rules_;
};

}  // namespace quillmar::base
