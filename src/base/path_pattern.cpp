/*
 * Compiles a pattern into per-component glob tokens and matches a path by walking pattern
 * components and path components side by side. compile splits the text at either separator and
 * marks a whole "**" component as recursive. matches first rejects any path with a "." or ".."
 * component, then match_from recurses over a pattern index and a path offset, backtracking only at
 * recursive components. Matching within one component goes to the glob helpers, using the case and
 * leading-dot rules fixed by compile.
 */
#include "base/path_pattern.h"

namespace quillmar::base {
namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// The component of `path` that starts at `pos`, and where the next one starts.
std::string_view component_at(std::string_view path, std::size_t pos, std::size_t& next,
                              bool& last) {
  std::size_t end = pos;
  while (end < path.size() && !is_separator(path[end])) ++end;
  // `last` is set only when no separator follows, so a trailing separator yields one more, empty,
  // component: "a/" gives "a" with next 2, then "" with last set. An empty path is one empty
  // component.
  last = end == path.size();
  next = last ? end : end + 1;
  return path.substr(pos, end - pos);
}

bool has_dot_component(std::string_view path) {
  std::size_t pos = 0;
  while (true) {
    std::size_t next = 0;
    bool last = false;
    auto name = component_at(path, pos, next, last);
    if (name == "." || name == "..") return true;
    if (last) return false;
    pos = next;
  }
}

}  // namespace

Result<PathPattern> PathPattern::compile(std::string_view text, PathMatchOptions options) {
  PathPattern pattern;
  pattern.text_ = std::string{text};
  pattern.rules_ = {.ascii_case_insensitive = !options.case_sensitive,
                    .literal_leading_dot = options.require_literal_leading_dot};
  std::size_t pos = 0;
  while (true) {
    std::size_t next = 0;
    bool last = false;
    auto name = component_at(text, pos, next, last);
    Component component;
    if (name == "**") {
      component.recursive = true;
    } else if (name.find("**") != std::string_view::npos) {
      return fail("Pattern", "invalid path pattern " + quoted(text) +
                                 ": \"**\" must be a whole path component");
    } else {
      auto tokens = glob_detail::tokenize_glob(name, pos);
      if (!tokens) {
        return fail("Pattern",
                    "invalid path pattern " + quoted(text) + ": " + tokens.error().message());
      }
      component.tokens = std::move(*tokens);
    }
    pattern.components_.push_back(std::move(component));
    if (last) break;
    pos = next;
  }
  return pattern;
}

bool PathPattern::matches(std::string_view path) const {
  if (has_dot_component(path)) return false;
  return match_from(0, path, 0, false);
}

bool PathPattern::component_matches(const Component& component, std::string_view name) const {
  return glob_detail::match_glob(component.tokens, name, rules_);
}

bool PathPattern::match_from(std::size_t index, std::string_view path, std::size_t pos,
                             bool done) const {
  // A match needs the whole path consumed, and `done` is set only once the last path component has
  // been taken.
  if (index == components_.size()) return done;
  const auto& component = components_[index];
  if (!component.recursive) {
    if (done) return false;
    std::size_t next = 0;
    bool last = false;
    auto name = component_at(path, pos, next, last);
    return component_matches(component, name) && match_from(index + 1, path, next, last);
  }
  const bool final = index + 1 == components_.size();
  if (!final && match_from(index + 1, path, pos, done)) return true;
  while (!done) {
    std::size_t next = 0;
    bool last = false;
    auto name = component_at(path, pos, next, last);
    // With literal_leading_dot, "**" cannot pass over a name starting with "."; every later
    // attempt would have to pass it too, so the search stops here.
    if (rules_.literal_leading_dot && name.starts_with('.')) return false;
    pos = next;
    done = last;
    if (final ? done : match_from(index + 1, path, pos, done)) return true;
  }
  return false;
}

}  // namespace quillmar::base
