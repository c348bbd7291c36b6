/*
 * Decides from one fixed pattern which addresses "open" may pass on.
 */
#include "plugins/shell/open_policy.h"

#include <regex>
#include <string>

namespace quillmar::plugins::shell {

bool is_openable_address(std::string_view address) {
  static const std::regex pattern{R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)",
                                  std::regex::ECMAScript | std::regex::optimize};
  return std::regex_search(address.begin(), address.end(), pattern);
}

}  // namespace quillmar::plugins::shell
