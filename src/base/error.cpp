/*
 * Builds the debug text of an Error: the kind's text, then the message in double quotes with
 * special characters escaped.
 */
#include "base/error.h"

#include <cstdio>

namespace quillmar {

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  // Reading each byte as unsigned char keeps bytes 0x80 and above out of the control-byte test.
  // Multi-byte UTF-8 sequences therefore pass through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u{%x}", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string Error::debug() const {
  return std::string{kind_text(kind_)} + "(" + quoted(message_) + ")";
}

}  // namespace quillmar
