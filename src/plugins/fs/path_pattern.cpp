/*
 * Compiles scope patterns into lists of literal, wildcard and any-depth components, and matches
 * paths against them. Pattern and path text are split at the rules' separators, with empty and "."
 * parts dropped and each part folded as names compare, so both sides are compared in one form. A
 * pattern matches only a path of the same absoluteness whose components it covers exactly. "**"
 * tries every count of components by recursion, and "*" is matched within one component by
 * wildcard_match.
 */
#include "plugins/fs/path_pattern.h"

namespace quillmar::plugins::fs {
namespace {

bool is_separator(char c, const platform::PathRules& rules) {
  return c == '/' || (c == '\\' && rules.backslash_separates);
}

// One component in the form names compare in under `rules`.
std::string folded(std::string name, const platform::PathRules& rules) {
  // Full folding replaces the ASCII-only lowering below.
  if (rules.folds_every_letter) return platform::case_folded(name);
  if (rules.ascii_case_insensitive) {
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name;
}

std::vector<std::string> split(std::string_view path, const platform::PathRules& rules) {
  std::vector<std::string> parts;
  std::string current;
  auto end_component = [&] {
    // Runs of separators and "." parts vanish, so "a//./b" gives {a, b}; ".." is kept for
    // append_literal to resolve.
    if (!current.empty() && current != ".") parts.push_back(folded(std::move(current), rules));
    current.clear();
  };
  for (char c : path) {
    if (is_separator(c, rules)) {
      end_component();
    } else {
      current += c;
    }
  }
  end_component();
  return parts;
}

// "*" over one component, iterative with one backtrack point.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  // star remembers the last "*", and resume the last name position the star absorbed up to; on a
  // mismatch the star takes one more character. For "a*c" against "abbc", the star absorbs "b",
  // then "bb", before "c" matches.
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

SplitPath split_path(std::string_view path, const platform::PathRules& rules) {
  return {!path.empty() && is_separator(path.front(), rules), split(path, rules)};
}

void PathPattern::append_literal(std::string_view text) {
  for (auto& part : split(text, options_.rules)) {
    // ".." removes the literal before it, so "/a/b/.." becomes /a; a ".." with no literal before
    // it stays a component.
    if (part == ".." && !components_.empty() && components_.back().kind == Kind::literal) {
      components_.pop_back();
    } else {
      components_.push_back({Kind::literal, std::move(part)});
    }
  }
}

void PathPattern::append_pattern(std::string_view text) {
  for (auto& part : split(text, options_.rules)) {
    // Only a whole "**" component spans folders; "a**b" is an ordinary wildcard within one
    // component.
    if (part == "**") {
      components_.push_back({Kind::any_depth, {}});
    } else if (part.find('*') != std::string::npos) {
      components_.push_back({Kind::wildcard, std::move(part)});
    } else {
      components_.push_back({Kind::literal, std::move(part)});
    }
  }
}

PathPattern PathPattern::compile(std::string_view folder, std::string_view rest,
                                 PatternOptions options) {
  PathPattern pattern;
  pattern.options_ = options;
  // Absoluteness comes from the folder when one is given, otherwise from the pattern text.
  std::string_view first = folder.empty() ? rest : folder;
  pattern.absolute_ = !first.empty() && is_separator(first.front(), options.rules);
  pattern.append_literal(folder);
  pattern.append_pattern(rest);
  return pattern;
}

PathPattern PathPattern::literal(std::string_view path, bool recursive, PatternOptions options) {
  PathPattern pattern;
  pattern.options_ = options;
  pattern.absolute_ = !path.empty() && is_separator(path.front(), options.rules);
  pattern.append_literal(path);
  // "**" also matches zero further components, so the folder itself stays admitted.
  if (recursive) pattern.components_.push_back({Kind::any_depth, {}});
  return pattern;
}

bool PathPattern::match_component(const Component& component, const std::string& name) const {
  if (component.kind == Kind::literal) return component.text == name;
  // With the option, a wildcard matches a dot name only when its own text starts with a dot.
  if (options_.require_literal_leading_dot && name.starts_with('.') &&
      !component.text.starts_with('.')) {
    return false;
  }
  return wildcard_match(component.text, name);
}

bool PathPattern::match_from(std::size_t pattern_at, const std::vector<std::string>& names,
                             std::size_t name_at) const {
  while (pattern_at < components_.size()) {
    const Component& component = components_[pattern_at];
    if (component.kind == Kind::any_depth) {
      // Try every number of components, fewest first.
      for (std::size_t skip = name_at; skip <= names.size(); ++skip) {
        if (match_from(pattern_at + 1, names, skip)) return true;
        // Under the option, "**" may not absorb a dot name: once the next name starts with '.', no
        // longer skip is tried.
        if (skip < names.size() && options_.require_literal_leading_dot &&
            names[skip].starts_with('.')) {
          return false;
        }
      }
      return false;
    }
    if (name_at >= names.size() || !match_component(component, names[name_at])) return false;
    ++pattern_at;
    ++name_at;
  }
  // The pattern is used up, so the path must be too; without a trailing "**", /a matches neither
  // /a/b nor anything else below it.
  return name_at == names.size();
}

bool PathPattern::matches(std::string_view path) const {
  return matches(split_path(path, options_.rules));
}

bool PathPattern::matches(const SplitPath& path) const {
  return path.absolute == absolute_ && match_from(0, path.components, 0);
}

}  // namespace quillmar::plugins::fs
