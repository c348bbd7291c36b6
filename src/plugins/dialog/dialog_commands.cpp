#include "plugins/dialog/dialog_commands.h"

#include "framework/application_handle.h"
#include "platform/file_dialog.h"
#include "plugins/dialog/dialog_facility.h"

namespace quillmar::plugins::dialog {
namespace {

std::string text_member(const nlohmann::json& args, const char* name) {
  auto found = args.find(name);
  return found != args.end() && found->is_string() ? found->get<std::string>() : std::string{};
}

platform::MessageKind kind_of(const nlohmann::json& args) {
  auto kind = text_member(args, "kind");
  if (kind == "warning") return platform::MessageKind::warning;
  if (kind == "error") return platform::MessageKind::error;
  return platform::MessageKind::info;
}

MessageDialogBuilder question_from(const DialogFacility& facility, const nlohmann::json& args,
                                   platform::MessageButtons buttons, const char* accept,
                                   const char* reject) {
  auto builder = facility.message(text_member(args, "message"));
  if (auto title = text_member(args, "title"); !title.empty()) builder.title(std::move(title));
  builder.kind(kind_of(args))
      .buttons(buttons)
      .labels(text_member(args, accept), reject ? text_member(args, reject) : std::string{});
  return builder;
}

platform::FileDialogRequest file_request(platform::FileDialogMode mode,
                                         const nlohmann::json& options) {
  platform::FileDialogRequest request;
  request.mode = mode;
  if (!options.is_object()) return request;
  request.title = text_member(options, "title");
  request.default_path = text_member(options, "defaultPath");
  request.multiple = options.value("multiple", false);
  request.directory = options.value("directory", false);
  for (const auto& filter : options.value("filters", nlohmann::json::array())) {
    if (!filter.is_object()) continue;
    platform::FileFilter entry{text_member(filter, "name"), {}};
    for (const auto& extension : filter.value("extensions", nlohmann::json::array())) {
      if (extension.is_string()) entry.extensions.push_back(extension.get<std::string>());
    }
    request.filters.push_back(std::move(entry));
  }
  return request;
}

void ask_on_worker(framework::Invocation& call, framework::Responder responder,
                   MessageDialogBuilder builder, bool answer_with_boolean) {
  auto shared = std::make_shared<framework::Responder>(std::move(responder));
  call.handle.spawn([builder = std::move(builder), shared, answer_with_boolean] {
    auto answer = builder.blocking_show();
    if (!answer) return shared->error(answer.error().message());
    if (answer_with_boolean) return shared->json(*answer);
    shared->json(nullptr);
  });
}

void pick_files(framework::Invocation& call, framework::Responder responder,
                platform::FileDialogMode mode) {
  const nlohmann::json& args = call.args();
  auto options = args.contains("options") ? args.at("options") : nlohmann::json::object();
  auto request = file_request(mode, options);
  const auto& facility = call.handle.state<DialogFacility>();
  auto shared = std::make_shared<framework::Responder>(std::move(responder));
  call.handle.spawn([&facility, request = std::move(request), shared] {
    auto picked = facility.pick_files(request);
    if (!picked) return shared->error(picked.error().message());
    if (picked->empty()) return shared->json(nullptr);
    if (!request.multiple) return shared->json(picked->front());
    shared->json(*picked);
  });
}

}  // namespace

void answer_dialog_command(framework::Invocation call, framework::Responder responder) {
  const auto& facility = call.handle.state<DialogFacility>();
  const auto& args = call.args();
  if (call.command == "message") {
    auto question =
        question_from(facility, args, platform::MessageButtons::ok, "okButtonLabel", nullptr);
    return ask_on_worker(call, std::move(responder), std::move(question), false);
  }
  if (call.command == "ask") {
    auto question = question_from(facility, args, platform::MessageButtons::yes_no,
                                  "yesButtonLabel", "noButtonLabel");
    return ask_on_worker(call, std::move(responder), std::move(question), true);
  }
  if (call.command == "confirm") {
    auto question = question_from(facility, args, platform::MessageButtons::ok_cancel,
                                  "okButtonLabel", "cancelButtonLabel");
    return ask_on_worker(call, std::move(responder), std::move(question), true);
  }
  if (call.command == "open") {
    return pick_files(call, std::move(responder), platform::FileDialogMode::open);
  }
  if (call.command == "save") {
    return pick_files(call, std::move(responder), platform::FileDialogMode::save);
  }
  responder.error(framework::command_not_found(call.command));
}

}  // namespace quillmar::plugins::dialog
