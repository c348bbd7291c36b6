/*
 * Parses the "__CHANNEL__:ID" argument a page passes for a channel, then sends messages to that
 * page callback. Each send stamps the message with an index from a shared atomic counter and posts
 * a script to the main thread. There the web view with the stored label evaluates the script.
 * Copies of a Channel share the counter, so their indexes never repeat among them.
 */
#include "framework/channel.h"

#include <charconv>
#include <mutex>
#include <string_view>

#include "framework/page_callback.h"
#include "platform/window.h"

namespace quillmar::framework {
namespace {

constexpr std::string_view kChannelArgumentPrefix = "__CHANNEL__:";

}  // namespace

Result<Channel> Channel::from_argument(ApplicationHandle handle, std::string webview_label,
                                       const nlohmann::json& value) {
  if (!value.is_string()) return fail(ErrorKind::channel, "expected a channel argument");
  const auto& text = value.get_ref<const std::string&>();
  if (!text.starts_with(kChannelArgumentPrefix)) {
    return fail(ErrorKind::channel, "expected a channel argument");
  }
  auto digits = std::string_view{text}.substr(kChannelArgumentPrefix.size());
  std::uint32_t id = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // Rejects empty digits, trailing characters and values too large for uint32. For example,
  // "__CHANNEL__:12x" and "__CHANNEL__:" both fail, with the digit text quoted in the message.
  if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty()) {
    return fail(ErrorKind::channel, "invalid channel id `" + std::string{digits} + "`");
  }
  return Channel(std::move(handle), std::move(webview_label), id);
}

void Channel::send(const nlohmann::json& message) const {
  // fetch_add returns the value before the increment, so the first message carries index 0, the
  // next 1, and so on.
  deliver({{"index", next_index_->fetch_add(1)}, {"message", message}});
}

void Channel::deliver(nlohmann::json payload) const {
  // Evaluation happens on the main thread; posts from one thread keep their order, and the page
  // reorders by index what different threads sent.
  auto script = callback_script(id_, payload);
  // The web view is looked up by label when the task runs on the main thread. If it has closed in
  // the meantime, the message is dropped.
  handle_.run_on_main_thread([handle = handle_, label = webview_label_, script] {
    if (auto* window = handle.window_of_webview(label)) window->evaluate_script(script);
  });
}

}  // namespace quillmar::framework
