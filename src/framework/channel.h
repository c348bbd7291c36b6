#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "base/error.h"
#include "framework/application_handle.h"

namespace quillmar::framework {

// A page channel passed as a command argument: the text "__CHANNEL__:" and the page's
// callback id. Messages reach the page in the order they were sent, from any thread.
class Channel {
 public:
  static Result<Channel> from_argument(ApplicationHandle handle, std::string webview_label,
                                       const nlohmann::json& value);

  std::uint32_t id() const { return id_; }
  void send(const nlohmann::json& message) const;

 private:
  Channel(ApplicationHandle handle, std::string webview_label, std::uint32_t id)
      : handle_(std::move(handle)),
        webview_label_(std::move(webview_label)),
        id_(id),
        next_index_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

  void deliver(nlohmann::json payload) const;

  ApplicationHandle handle_;
  std::string webview_label_;
  std::uint32_t id_;
  std::shared_ptr<std::atomic<std::uint64_t>> next_index_;
};

}  // namespace quillmar::framework
