#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmar::base::url_detail {

struct PathRules {
  bool special = true;        // "\" separates segments too
  bool file = false;          // Windows drive letters are kept as the first segment
  bool stop_at_query = true;  // "?" and "#" end the path; otherwise they are encoded
};

// Appends the segments of `input` (the text after the path's leading "/") to the path that starts
// at out[path_start], resolving "." and ".." segments and percent-encoding the rest. Returns the
// index in `input` where the path ended.
std::size_t append_path(std::string& out, std::size_t path_start, std::string_view input,
                        PathRules rules);

bool is_windows_drive_letter(std::string_view text);

}  // namespace quillmar::base::url_detail
