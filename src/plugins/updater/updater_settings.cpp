/*
 * Parses the updater section of the plugin settings from JSON into UpdaterSettings, accepting
 * several fields in either camelCase or kebab-case and refusing a field given in both spellings.
 * Failures are serialization errors, except an endpoint without a secure scheme, which gets its
 * own error kind.
 */
#include "plugins/updater/updater_settings.h"

#include <initializer_list>
#include <nlohmann/json.hpp>

#include "base/url.h"

namespace quillmar::plugins::updater {
namespace {

using nlohmann::json;

std::unexpected<Error> invalid(std::string message) {
  return fail(ErrorKind::serialization, std::move(message));
}

// The value under the first of `names` that is present; the same field given twice is refused.
Result<const json*> field(const json& object, std::initializer_list<const char*> names) {
  const json* found = nullptr;
  for (const char* name : names) {
    auto it = object.find(name);
    if (it == object.end()) continue;
    // The message names the first spelling in the list, for example `installMode` even when only
    // `install-mode` and `installMode` were both given.
    if (found != nullptr) return invalid(std::string{"duplicate field `"} + *names.begin() + "`");
    found = &*it;
  }
  // Null when no spelling is present; callers then keep their defaults.
  return found;
}

// A single non-text item refuses the whole list; an empty array gives an empty list.
Result<std::vector<std::string>> text_list(const json& value, const char* name) {
  if (!value.is_array())
    return invalid(std::string{"invalid type for `"} + name + "`: expected a list");
  std::vector<std::string> out;
  for (const auto& item : value) {
    if (!item.is_string()) {
      return invalid(std::string{"invalid type for `"} + name + "`: expected a list of texts");
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Matching is exact and case-sensitive; a non-text value such as 3 also ends in the
// unknown-variant error, with its JSON shown in the message.
Result<InstallMode> install_mode(const json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text == "basicUi") return InstallMode::basic_ui;
    if (text == "quiet") return InstallMode::quiet;
    if (text == "passive") return InstallMode::passive;
  }
  return invalid("unknown variant " + value.dump() +
                 " for `installMode`, expected one of `basicUi`, `quiet`, `passive`");
}

Result<WindowsInstallSettings> windows_settings(const json& value) {
  WindowsInstallSettings out;
  // A null windows value gives the defaults: passive mode and no installer arguments.
  if (value.is_null()) return out;
  if (!value.is_object()) return invalid("invalid type for `windows`: expected an object");
  auto mode = field(value, {"installMode", "install-mode"});
  if (!mode) return std::unexpected(mode.error());
  if (*mode != nullptr) {
    auto parsed = install_mode(**mode);
    if (!parsed) return std::unexpected(parsed.error());
    out.install_mode = *parsed;
  }
  auto args = field(value, {"installerArgs", "installer-args"});
  if (!args) return std::unexpected(args.error());
  if (*args != nullptr) {
    auto list = text_list(**args, "installerArgs");
    if (!list) return std::unexpected(list.error());
    out.installer_args = std::move(*list);
  }
  return out;
}

}  // namespace

Result<void> require_secure_transport(std::string_view scheme, bool insecure_allowed) {
  // Only the exact scheme text https passes; with the insecure flag set, any scheme passes.
  if (insecure_allowed || scheme == "https") return {};
  return fail(ErrorKind::insecure_transport_protocol,
              "The configured updater endpoint must use a secure protocol like `https`.");
}

Result<UpdaterSettings> UpdaterSettings::from_json(const json& section) {
  if (!section.is_object())
    return invalid("invalid type for the updater settings: expected an object");
  UpdaterSettings out;

  // The insecure flag is read first because the endpoint check below depends on it; a null value
  // counts as absent and keeps false.
  auto insecure = field(
      section, {"dangerousInsecureTransportProtocol", "dangerous-insecure-transport-protocol"});
  if (!insecure) return std::unexpected(insecure.error());
  if (*insecure != nullptr && !(*insecure)->is_null()) {
    if (!(*insecure)->is_boolean()) {
      return invalid("invalid type for `dangerousInsecureTransportProtocol`: expected a boolean");
    }
    out.dangerous_insecure_transport_protocol = (*insecure)->get<bool>();
  }

  if (auto it = section.find("endpoints"); it != section.end()) {
    auto list = text_list(*it, "endpoints");
    if (!list) return std::unexpected(list.error());
    for (const auto& text : *list) {
      auto url = base::Url::parse(text);
      // A text that does not parse as a URL refuses the whole section with the parser's message.
      if (!url) return invalid(url.error().message());
      auto secure =
          require_secure_transport(url->scheme(), out.dangerous_insecure_transport_protocol);
      if (!secure) return std::unexpected(secure.error());
      // The parsed URL's serialized form is stored, not the text as it was given.
      out.endpoints.push_back(url->href());
    }
  }

  auto pubkey = section.find("pubkey");
  // pubkey is the one required field; without it the whole section is refused.
  if (pubkey == section.end()) return invalid("missing field `pubkey`");
  if (!pubkey->is_string()) return invalid("invalid type for `pubkey`: expected a text");
  out.pubkey = pubkey->get<std::string>();

  if (auto it = section.find("windows"); it != section.end()) {
    auto windows = windows_settings(*it);
    if (!windows) return std::unexpected(windows.error());
    out.windows = std::move(*windows);
  }
  return out;
}

}  // namespace quillmar::plugins::updater
