#pragma once

#include <functional>
#include <string>

#include "app/update_output.h"
#include "base/error.h"
#include "plugins/updater/updater.h"

namespace quillmar::app {

// The question put to the user when a newer release is announced.
inline constexpr std::string_view kUpdateQuestionTitle = "更新提示";
inline constexpr std::string_view kUpdateQuestionMessage = "检测到新版本需要立即更新？";

// What the flow calls on the running application; each member is a seam for tests.
struct SelfUpdateServices {
  std::function<Result<plugins::updater::Updater>()> build_updater;
  // Shows the information question (title, message) with one OK button and no owner, and blocks
  // until it closes: true for OK, false for every other way of closing it.
  std::function<Result<bool>(std::string_view title, std::string_view message)> ask;
  LineOutput* output = nullptr;
  std::function<void()> restart;
};

// Check, ask, download with progress lines, verify and install; the first error ends it.
Result<void> run_self_update(const SelfUpdateServices& services);

}  // namespace quillmar::app
