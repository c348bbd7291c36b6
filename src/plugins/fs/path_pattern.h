#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace quillmar::plugins::fs {

struct PatternOptions {
  // When set, "*" and "**" pass over no name that begins with "."; a pattern must spell the dot.
  bool require_literal_leading_dot = false;
  // How names compare: the file system's own rules, so the scope admits exactly the folders it
  // names (on Linux "/home/USER" and "user\x" are other entries than "/home/user").
  platform::PathRules rules = platform::native_path_rules();
};

// A path split at the separators of its rules, without empty and "." components, each folded
// where names compare without case (ASCII-lowercased, or as the file system folds letters).
struct SplitPath {
  bool absolute = false;  // it began with a separator
  std::vector<std::string> components;
};

SplitPath split_path(std::string_view path, const platform::PathRules& rules);

// A compiled path pattern of the file scope. "/" separates components, and "\" too where the
// rules say so; letters match without regard to case where the rules say so; "*" stands for
// any run of characters within one component and "**", as a whole component, for any number of
// components. Every other character is literal.
class PathPattern {
 public:
  // `folder` is taken literally (a resolved base folder may hold "*"); `rest` is pattern text.
  static PathPattern compile(std::string_view folder, std::string_view rest,
                             PatternOptions options);
  // A pattern that admits exactly `path`, or with `recursive` also everything below it.
  static PathPattern literal(std::string_view path, bool recursive, PatternOptions options);

  bool matches(std::string_view path) const;
  // The same test on a path already split with this pattern's rules.
  bool matches(const SplitPath& path) const;

 private:
  enum class Kind { literal, wildcard, any_depth };
  struct Component {
    Kind kind;
    std::string text;  // folded where names compare without case
  };

  void append_literal(std::string_view text);
  void append_pattern(std::string_view text);
  bool match_from(std::size_t pattern_at, const std::vector<std::string>& names,
                  std::size_t name_at) const;
  bool match_component(const Component& component, const std::string& name) const;

  bool absolute_ = false;
  std::vector<Component> components_;
  PatternOptions options_;
};

}  // namespace quillmar::plugins::fs
