/*
 * Builds the Windows install commands for the updater. One form starts the installer executable
 * with flags for the mode, the update markers and arguments. The other starts msiexec with the
 * quoted package, the mode, the configured arguments and AUTOLAUNCHAPP, and packs the program's
 * own arguments into LAUNCHAPPARGS. escape_launch_app_argument and join_arguments build that
 * property's text.
 */
#include "plugins/updater/install_plan.h"

#include "base/utf8.h"
#include "platform/process.h"

namespace quillmar::plugins::updater {
namespace {

// basic_ui adds no flag. The other two modes each add a flag of their own and "/R".
std::vector<std::string> executable_mode_arguments(InstallMode mode) {
  switch (mode) {
    case InstallMode::basic_ui:
      return {};
    case InstallMode::quiet:
      return {"/S", "/R"};
    case InstallMode::passive:
      return {"/P", "/R"};
  }
  // Reached only by a value outside the enumeration.
  return {};
}

std::string windows_installer_mode_argument(InstallMode mode) {
  switch (mode) {
    case InstallMode::basic_ui:
      return "/qb+";
    case InstallMode::quiet:
      return "/quiet";
    case InstallMode::passive:
      return "/passive";
  }
  return {};
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // Searching resumes after the inserted text, so text that itself contains from is not replaced
  // again: one quote becomes exactly four quotes.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

}  // namespace

InstallCommand executable_install_command(const std::string& installer,
                                          const WindowsInstallSettings& settings,
                                          std::span<const std::string> program_arguments) {
  // The order is mode flags, then "/UPDATE" and "/ARGS", then the program's arguments, then the
  // configured installer arguments.
  InstallCommand command{installer, executable_mode_arguments(settings.install_mode)};
  command.arguments.push_back("/UPDATE");
  command.arguments.push_back("/ARGS");
  command.arguments.insert(command.arguments.end(), program_arguments.begin(),
                           program_arguments.end());
  command.arguments.insert(command.arguments.end(), settings.installer_args.begin(),
                           settings.installer_args.end());
  return command;
}

InstallCommand windows_installer_command(const std::string& package,
                                         const WindowsInstallSettings& settings,
                                         std::span<const std::string> program_arguments,
                                         std::optional<std::string> system_root) {
  InstallCommand command;
  // A system root that is not valid UTF-8 falls back to the bare name msiexec.exe.
  command.file = system_root && base::is_valid_utf8(*system_root)
                     ? *system_root + "\\System32\\msiexec.exe"
                     : std::string{"msiexec.exe"};
  // The arguments are joined by blanks, and the path holds the product name's blank.
  command.arguments = {"/i", "\"" + package + "\"",
                       windows_installer_mode_argument(settings.install_mode), "/promptrestart"};
  command.arguments.insert(command.arguments.end(), settings.installer_args.begin(),
                           settings.installer_args.end());
  command.arguments.push_back("AUTOLAUNCHAPP=True");
  std::vector<std::string> escaped;
  for (const auto& argument : program_arguments) {
    escaped.push_back(escape_launch_app_argument(argument));
  }
  // The escaped arguments are joined by blanks and wrapped in one pair of quotes as the property's
  // value.
  command.arguments.push_back("LAUNCHAPPARGS=\"" + join_arguments(escaped) + "\"");
  return command;
}

// The text from argument_text is what gets escaped, and the cases below are chosen by that text.
// Examples, when that text is the argument itself: "abc" stays abc, "a b" becomes ""a b"", and
// "-x=a b" becomes -x=""a b"".
std::string escape_launch_app_argument(std::string_view argument) {
  std::string text = platform::argument_text(argument);
  // An empty argument becomes four quotes, so it still counts as one argument.
  if (text.empty()) return "\"\"\"\"";
  // Text with no blank and no quote is left as it is.
  if (text.find_first_of(" \"") == std::string::npos) return text;
  text = replace_all(std::move(text), "\"", "\"\"\"\"");
  std::size_t equals = text.find('=');
  // For an option of the form "-name=value", only the part after the first '=' is wrapped.
  if (text.starts_with('-') && equals != std::string::npos) {
    return text.substr(0, equals) + "=\"\"" + text.substr(equals + 1) + "\"\"";
  }
  return "\"\"" + text + "\"\"";
}

// The arguments are joined with single blanks and no quoting of their own. An empty span gives an
// empty string.
std::string join_arguments(std::span<const std::string> arguments) {
  std::string out;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) out += ' ';
    out += arguments[i];
  }
  return out;
}

}  // namespace quillmar::plugins::updater
