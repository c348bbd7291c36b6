/*
 * Wraps the constant RGBA bytes as a 32x32 image; the span points into window_icon_rgba without
 * copying.
 */
#include "context/default_window_icon.h"

#include <string_view>

namespace quillmar::icons {
extern const std::string_view window_icon_rgba;
}

namespace quillmar::context {

RgbaImage default_window_icon() {
  auto bytes = icons::window_icon_rgba;
  return RgbaImage{{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, 32, 32};
}

}  // namespace quillmar::context
