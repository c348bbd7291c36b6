#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmar::plugins::fs {

struct PatternOptions {
  // When set, "*" and "**" pass over no name that begins with "."; a pattern must spell the dot.
  bool require_literal_leading_dot = false;
};

// A compiled path pattern of the file scope. Both "/" and "\" separate components; ASCII letters
// match without regard to case; "*" stands for any run of characters within one component and
// "**", as a whole component, for any number of components. Every other character is literal.
class PathPattern {
 public:
  // `folder` is taken literally (a resolved base folder may hold "*"); `rest` is pattern text.
  static PathPattern compile(std::string_view folder, std::string_view rest,
                             PatternOptions options);
  // A pattern that admits exactly `path`, or with `recursive` also everything below it.
  static PathPattern literal(std::string_view path, bool recursive, PatternOptions options);

  bool matches(std::string_view path) const;
  // The same test on a path already split by path_components(); `absolute` says whether it began
  // with a separator.
  bool matches(bool absolute, const std::vector<std::string>& components) const;

 private:
  enum class Kind { literal, wildcard, any_depth };
  struct Component {
    Kind kind;
    std::string text;  // ASCII-lowercased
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

// Splits at "/" and "\", dropping empty and "." components, ASCII-lowercasing each.
std::vector<std::string> path_components(std::string_view path);

}  // namespace quillmar::plugins::fs
