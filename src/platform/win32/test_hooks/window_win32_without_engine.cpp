// Test-hooks variants only: the window without a web engine, for machines that have no WebView2
// runtime (the update flow and the window are tested under Wine). The product never links it.
#include "platform/win32/window_win32_web_engine.h"

namespace quillmar::platform::win32 {
namespace {

class NoWebEngine final : public WebEngine {
 public:
  explicit NoWebEngine(std::string address) : address_(std::move(address)) {}

  void fit(const RECT&) override {}
  void set_visible(bool) override {}
  void parent_moved() override {}
  void focus() override {}
  const std::optional<Result<void>>& start() const override { return start_; }
  std::string uri() const override { return address_; }
  void evaluate_script(const std::string&) override {}
  void toggle_devtools() override {}
  void close() override {}

 private:
  std::string address_;
  std::optional<Result<void>> start_{std::in_place};
};

}  // namespace

Result<std::unique_ptr<WebEngine>> attach_web_engine(const WebEngineRequest& request) {
  return std::unique_ptr<WebEngine>(std::make_unique<NoWebEngine>(request.spec->url.href()));
}

}  // namespace quillmar::platform::win32
