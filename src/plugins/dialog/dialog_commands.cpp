/*
 * Turns the page's "message", "ask", "confirm", "open" and "save" calls into native dialogs. Every
 * handler reads its JSON arguments leniently, so a missing or mistyped member becomes empty text
 * or a default. It then builds a question or file request and hands it to the DialogFacility kept
 * in the application state. The facility blocks the worker until the user answers, and its errors
 * pass back unchanged. The answer goes out as JSON: a boolean, one path, a list of paths, or null.
 */
#include "plugins/dialog/dialog_commands.h"

#include "framework/application_handle.h"
#include "framework/command_table.h"
#include "platform/file_dialog.h"
#include "plugins/dialog/dialog_facility.h"

namespace quillmar::plugins::dialog {
namespace {

// Yields empty text, rather than an error, when the member is absent or holds anything but a
// string.
std::string text_member(const nlohmann::json& args, const char* name) {
  auto found = args.find(name);
  return found != args.end() && found->is_string() ? found->get<std::string>() : std::string{};
}

// Any other kind falls back to info, including a missing or misspelled one.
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
  // The title is replaced only when one is given, so an empty or missing title keeps the product
  // name that facility.message() set.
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
  // A non-object options value, such as null or an array, yields a request that has only the mode
  // set.
  if (!options.is_object()) return request;
  request.title = text_member(options, "title");
  request.default_path = text_member(options, "defaultPath");
  // Absent flags default to false.
  request.multiple = options.value("multiple", false);
  request.directory = options.value("directory", false);
  // Filters that are not objects are skipped, and inside a filter only string extensions are kept.
  // A filter with none stays in the list with an empty extension list.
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

// The answer of a message question: the button as a boolean, or null when it has only one.
Result<nlohmann::json> ask_question(const framework::Invocation& call,
                                    platform::MessageButtons buttons, const char* accept,
                                    const char* reject, bool answer_with_boolean) {
  // The facility the plugin's setup stored with app.manage().
  const auto& facility = call.handle.state<DialogFacility>();
  auto answer = question_from(facility, call.args(), buttons, accept, reject).blocking_show();
  if (!answer) return std::unexpected(answer.error());
  // answer_with_boolean is false only for message, which answers null whichever button closed it.
  if (answer_with_boolean) return *answer;
  return nullptr;
}

Result<nlohmann::json> message(const framework::Invocation& call) {
  return ask_question(call, platform::MessageButtons::ok, "okButtonLabel", nullptr, false);
}

Result<nlohmann::json> ask(const framework::Invocation& call) {
  return ask_question(call, platform::MessageButtons::yes_no, "yesButtonLabel", "noButtonLabel",
                      true);
}

Result<nlohmann::json> confirm(const framework::Invocation& call) {
  return ask_question(call, platform::MessageButtons::ok_cancel, "okButtonLabel",
                      "cancelButtonLabel", true);
}

Result<nlohmann::json> pick_files(const framework::Invocation& call,
                                  platform::FileDialogMode mode) {
  const nlohmann::json& args = call.args();
  // Missing options become an empty object, which file_request turns into a default request.
  auto options = args.contains("options") ? args.at("options") : nlohmann::json::object();
  auto request = file_request(mode, options);
  const auto& facility = call.handle.state<DialogFacility>();
  auto picked = facility.pick_files(request);
  if (!picked) return std::unexpected(picked.error());
  // An empty pick, as on cancel, answers null.
  if (picked->empty()) return nullptr;
  // Without multiple, only the first path is returned, as a plain string. For example, a pick of
  // ["a.txt"] answers "a.txt" rather than a list.
  if (!request.multiple) return picked->front();
  return *picked;
}

Result<nlohmann::json> open(const framework::Invocation& call) {
  return pick_files(call, platform::FileDialogMode::open);
}

Result<nlohmann::json> save(const framework::Invocation& call) {
  return pick_files(call, platform::FileDialogMode::save);
}

}  // namespace

// Every command is marked to run on a worker, because each one blocks until its dialog closes on
// the main thread.
framework::CommandHandler page_commands() {
  using framework::RunsOn;
  return framework::command_table({
      {"message", RunsOn::worker, message},
      {"ask", RunsOn::worker, ask},
      {"confirm", RunsOn::worker, confirm},
      {"open", RunsOn::worker, open},
      {"save", RunsOn::worker, save},
  });
}

}  // namespace quillmar::plugins::dialog
