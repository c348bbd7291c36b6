#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace quillmar::plugins::updater {

// An RFC 3339 date-time: the text as given and the instant it names.
struct DateTime {
  std::string text;
  std::int64_t unix_seconds = 0;  // UTC
  std::uint32_t nanoseconds = 0;
  std::int32_t offset_minutes = 0;

  static Result<DateTime> parse(std::string_view text);
};

}  // namespace quillmar::plugins::updater
