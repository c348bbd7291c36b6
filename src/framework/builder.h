#pragma once

#include <functional>
#include <memory>

#include "base/error.h"
#include "context/application_context.h"
#include "framework/application_handle.h"
#include "framework/plugin_set.h"
#include "platform/event_loop.h"

namespace quillmar::framework {

class Application;

// Called once when the configured windows exist.
using SetupHook = std::function<Result<void>(ApplicationHandle&)>;
using EventLoopFactory = std::function<Result<std::unique_ptr<platform::EventLoop>>()>;

// Collects what the application is made of, then builds it.
class Builder {
 public:
  Builder();

  // Registration rule: an earlier plugin of the same name is removed, the new one goes last.
  Builder& plugin(Plugin plugin);
  Builder& setup(SetupHook hook);
  // The loop the application runs on; the platform's own by default.
  Builder& event_loop(EventLoopFactory factory);

  const PluginSet& plugins() const { return plugins_; }

  // Builds the application: the event loop on the calling thread, the built-in groups, the
  // managed states, the channel plugin, then every plugin's setup in order.
  Result<Application> build(context::ApplicationContext context) &&;

 private:
  PluginSet plugins_;
  SetupHook setup_;
  EventLoopFactory event_loop_;
};

}  // namespace quillmar::framework
