/*
 * Parses an RFC 3339 date-time strictly into UTC seconds, nanoseconds and the offset, and keeps
 * the text as given. A small cursor reads fixed-width digits and single characters in order.
 * Syntax is checked to the end before the date and time fields are range-checked, so a badly
 * formed text reports as malformed even when a field is also out of range.
 */
#include "plugins/updater/rfc3339.h"

#include <optional>

namespace quillmar::plugins::updater {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Consumes exactly count digits or nothing: on a short text or a non-digit the cursor stays
  // where it was, and the fraction loop relies on this to stop.
  std::optional<int> digits(std::size_t count) {
    if (text_.size() < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      char c = text_[i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    text_.remove_prefix(count);
    return value;
  }

  bool literal(char c) {
    if (text_.empty() || text_.front() != c) return false;
    text_.remove_prefix(1);
    return true;
  }

  bool one_of(std::string_view chars, char& got) {
    if (text_.empty() || chars.find(text_.front()) == std::string_view::npos) return false;
    got = text_.front();
    text_.remove_prefix(1);
    return true;
  }

  bool at_end() const { return text_.empty(); }

 private:
  std::string_view text_;
};

bool leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(int year, int month, int day) {
  // Counting years from March puts the leap day last. For 1970-01-01 this gives year 1969, era 4,
  // year of era 369, day of year 306 and day of era 135080, and 4 × 146097 + 135080 − 719468 = 0.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

std::unexpected<Error> malformed(std::string_view text) {
  return fail(ErrorKind::date_time,
              quoted(text) + " is not an RFC 3339 date and time like 2026-01-31T12:00:00Z");
}

std::unexpected<Error> out_of_range(std::string_view text) {
  return fail(ErrorKind::date_time, quoted(text) + " names a date or time that does not exist");
}

}  // namespace

Result<DateTime> DateTime::parse(std::string_view text) {
  Reader in{text};
  char sep = 0;
  auto year = in.digits(4);
  if (!year || !in.literal('-')) return malformed(text);
  auto month = in.digits(2);
  if (!month || !in.literal('-')) return malformed(text);
  auto day = in.digits(2);
  // Both "T" and "t" are accepted as the separator; sep is reused for the offset sign below.
  if (!day || !in.one_of("Tt", sep)) return malformed(text);
  auto hour = in.digits(2);
  if (!hour || !in.literal(':')) return malformed(text);
  auto minute = in.digits(2);
  if (!minute || !in.literal(':')) return malformed(text);
  auto second = in.digits(2);
  if (!second) return malformed(text);

  std::uint32_t nanos = 0;
  if (in.literal('.')) {
    int count = 0;
    // All fraction digits are read but only the first nine count. ".5" gives 5, which is then
    // scaled to 500000000 nanoseconds; a tenth digit and any after it are dropped.
    while (auto d = in.digits(1)) {
      if (count < 9) nanos = nanos * 10 + static_cast<std::uint32_t>(*d);
      ++count;
    }
    if (count == 0) return malformed(text);
    for (int i = count; i < 9; ++i) nanos *= 10;
  }

  int offset = 0;
  if (!in.one_of("Zz", sep)) {
    if (!in.one_of("+-", sep)) return malformed(text);
    auto offset_hour = in.digits(2);
    if (!offset_hour || !in.literal(':')) return malformed(text);
    auto offset_minute = in.digits(2);
    if (!offset_minute) return malformed(text);
    if (*offset_hour > 23 || *offset_minute > 59) return out_of_range(text);
    // For "+05:30" the offset is 330 minutes, and a "-" makes it negative.
    offset = (*offset_hour * 60 + *offset_minute) * (sep == '-' ? -1 : 1);
  }
  if (!in.at_end()) return malformed(text);

  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month) || *hour > 23 ||
      *minute > 59 || *second > 60) {
    return out_of_range(text);
  }
  DateTime out;
  out.text = std::string{text};
  out.unix_seconds = days_from_civil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 +
                     *second - static_cast<std::int64_t>(offset) * 60;
  out.nanoseconds = nanos;
  out.offset_minutes = offset;
  return out;
}

}  // namespace quillmar::plugins::updater
