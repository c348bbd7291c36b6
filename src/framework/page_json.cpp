/*
 * Parses page JSON in two passes. First, a SAX pass with DepthCheck builds nothing and stops as
 * soon as objects and arrays nest deeper than kMaxPageJsonDepth. Only text that passes gets the
 * real parse. When the SAX pass fails, its too_deep flag decides whether the fault is too_deep or
 * invalid.
 */
#include "framework/page_json.h"

namespace quillmar::framework {
namespace {

// Validates and measures nesting without building anything; stops at the first level too deep.
class DepthCheck {
 public:
  using json = nlohmann::json;

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(json::number_integer_t) { return true; }
  bool number_unsigned(json::number_unsigned_t) { return true; }
  bool number_float(json::number_float_t, const json::string_t&) { return true; }
  bool string(json::string_t&) { return true; }
  bool binary(json::binary_t&) { return true; }
  bool key(json::string_t&) { return true; }
  // Objects and arrays both count toward depth, so [{"a":[]}] reaches depth 3.
  bool start_object(std::size_t) { return enter(); }
  bool start_array(std::size_t) { return enter(); }
  bool end_object() { return leave(); }
  bool end_array() { return leave(); }
  // Returning false makes sax_parse stop and report failure with too_deep_ still false, so the
  // fault is reported as invalid.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  bool too_deep() const { return too_deep_; }

 private:
  bool enter() {
    // Depth is raised before the check, so with a limit of N the open bracket that reaches depth
    // N+1 fails and sets too_deep.
    too_deep_ = ++depth_ > kMaxPageJsonDepth;
    return !too_deep_;
  }
  bool leave() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

std::expected<nlohmann::json, PageJsonFault> parse_page_json(std::string_view text) {
  DepthCheck check;
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &check)) {
    return std::unexpected(check.too_deep() ? PageJsonFault::too_deep : PageJsonFault::invalid);
  }
  // With exceptions turned off, a parse error gives a discarded value instead of throwing.
  auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::unexpected(PageJsonFault::invalid);
  return value;
}

}  // namespace quillmar::framework
