#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace quillmar::base::url_detail {

// Domain to ASCII for a percent-decoded host: ASCII is lowered, "xn--" labels are checked, and
// labels with other characters are lowered and Punycode-encoded. Only characters whose sole
// Unicode mapping is a lower-casing are taken (Latin-1, Latin Extended-A, Greek and Cyrillic
// letters, kana, CJK ideographs, Hangul syllables); a label that needs any other mapping fails,
// so it can never stand for a host it does not spell.
Result<std::string> domain_to_ascii(std::string_view domain);

}  // namespace quillmar::base::url_detail
