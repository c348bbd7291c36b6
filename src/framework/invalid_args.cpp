/*
 * Builds the text the page sees for a rejected argument and wraps it as an arguments error.
 */
#include "framework/invalid_args.h"

#include <string>

namespace quillmar::framework {

std::unexpected<Error> invalid_args(InvalidArgs args) {
  std::string text = "invalid args `" + std::string{args.name} + "`";
  // For example, {"rid", "close", "a resource id"} gives "invalid args `rid` for command `close`:
  // expected a resource id", and {"directory", "resolve_directory"} ends right after the command.
  if (!args.command.empty()) text += " for command `" + std::string{args.command} + "`";
  if (!args.expected.empty()) text += ": expected " + std::string{args.expected};
  return fail(ErrorKind::arguments, std::move(text));
}

}  // namespace quillmar::framework
