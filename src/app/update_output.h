#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillmar::app {

// Where the self-update flow prints its lines. A windowed start has no standard output: lines are
// then dropped without error; an attached output that fails to take a line is an error.
class LineOutput {
 public:
  virtual ~LineOutput() = default;
  virtual Result<void> print_line(std::string_view line) = 0;
};

// Writes UTF-8 lines ended by a single line feed to standard output.
class StandardOutput final : public LineOutput {
 public:
  Result<void> print_line(std::string_view line) override;
};

// "已下载 <received> / Some(<total>)", or "... / None" without a usable announced size.
std::string progress_line(std::uint64_t received, std::optional<std::uint64_t> total);

}  // namespace quillmar::app
