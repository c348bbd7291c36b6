#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include "context/application_context.h"
#include "framework/application.h"
#include "framework/builder.h"
#include "plugins/dialog/dialog_plugin.h"
#include "plugins/fs/fs_plugin.h"
#include "plugins/process/process_plugin.h"
#include "plugins/shell/shell_plugin.h"
#include "plugins/updater/updater_plugin.h"
#include "support/read_file.h"
#include "support/temp_dir.h"
#include "support/write_file.h"
#include "unit/framework/fake_event_loop.h"

namespace quillmar::plugins::testing {

using quillmar::testing::TempDir;

// The user's folders for the test process: HOME and TMPDIR point into a temporary tree, so the
// fs global scope admits `home()` and `temp()` and nothing under `outside()`.
class Sandbox {
 public:
  Sandbox() : root_(std::filesystem::temp_directory_path()) {
    for (const char* folder : {"home", "tmp", "outside"}) {
      std::filesystem::create_directories(root_.path() / folder);
    }
    ::setenv("HOME", home().c_str(), 1);
    ::setenv("TMPDIR", temp().c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_RUNTIME_DIR"}) {
      ::unsetenv(name);
    }
  }

  std::filesystem::path home() const { return root_.path() / "home"; }
  std::filesystem::path temp() const { return root_.path() / "tmp"; }
  std::filesystem::path outside() const { return root_.path() / "outside"; }

 private:
  TempDir root_;
};

inline const Sandbox& sandbox() {
  static const Sandbox made;
  return made;
}

// The program's application without a window, built once per test process and kept to its end,
// as the running program keeps it: worker tasks may still hold it after a test is done.
inline framework::ApplicationHandle program_application() {
  sandbox();
  static framework::Application* application = [] {
    framework::Builder builder;
    builder.event_loop(quillmar::testing::make_fake_loop);
    builder.plugin(*make_shell_plugin())
        .plugin(*make_fs_plugin())
        .plugin(*make_dialog_plugin())
        .plugin(*make_process_plugin())
        .plugin(*make_updater_plugin());
    auto built = std::move(builder).build(context::build_context());
    if (!built) throw std::runtime_error(built.error().debug());
    return new framework::Application(std::move(*built));
  }();
  return application->handle();
}

using quillmar::testing::read_file;
using quillmar::testing::write_file;

// Calls plugins the way the command router hands them an admitted call, and waits for the answer
// wherever the plugin gives it.
class PluginCallTest : public ::testing::Test {
 protected:
  framework::InvokeResult call(std::string_view plugin, std::string command,
                               framework::InvokeBody body = nlohmann::json::object(),
                               framework::Headers headers = {}) {
    const framework::Plugin* target = app.plugins().find(plugin);
    if (target == nullptr) return fail(ErrorKind::test, "no plugin " + std::string{plugin});
    auto answer = std::make_shared<std::promise<framework::InvokeResult>>();
    auto future = answer->get_future();
    framework::Responder responder(command, [answer](framework::InvokeResult result) {
      answer->set_value(std::move(result));
    });
    target->handle(
        framework::Invocation{
            std::move(command), std::move(body), std::move(headers), "main", "main", {}, app},
        std::move(responder));
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      return fail(ErrorKind::test, "no answer within 10 s");
    }
    return future.get();
  }

  nlohmann::json json_of(std::string_view plugin, std::string command, nlohmann::json args) {
    auto answer = call(plugin, command, std::move(args));
    if (!answer) {
      ADD_FAILURE() << command << ": " << answer.error().debug();
      return nullptr;
    }
    auto* json = std::get_if<nlohmann::json>(&*answer);
    if (json == nullptr) ADD_FAILURE() << command << " answered bytes";
    return json ? *json : nullptr;
  }

  std::string error_of(std::string_view plugin, std::string command, nlohmann::json args) {
    auto answer = call(plugin, command, std::move(args));
    if (answer) {
      ADD_FAILURE() << command << " succeeded";
      return {};
    }
    return answer.error().message();
  }

  void drop(std::vector<std::filesystem::path> paths) {
    app.plugins().find("fs")->drag_drop(app, framework::DragDropEvent{"main", std::move(paths)});
  }

  framework::ApplicationHandle app = program_application();
};

}  // namespace quillmar::plugins::testing
