/*
 * Reads an update manifest from parsed JSON and refuses each malformed field with a serialization
 * error whose text names the field, and for platform entries the platform key. The version comes
 * from "version" or "name", and optional notes and pub_date follow. After that comes either a
 * "platforms" object of per-platform URL and signature pairs, or a top-level url and signature.
 * source_for then picks one platform's package from what read_manifest filled in.
 */
#include "plugins/updater/manifest.h"

#include "base/url.h"

namespace quillmar::plugins::updater {
namespace {

using nlohmann::json;

std::unexpected<Error> refuse(std::string message) {
  return fail(ErrorKind::serialization, std::move(message));
}

// A member that is absent or JSON null gives nullptr, so "notes": null reads as if there were no
// notes.
const json* member(const json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

Result<std::string> url_text(const json& value, const std::string& where) {
  if (!value.is_string()) return refuse("invalid type for `url`" + where + ": expected a URL text");
  auto url = base::Url::parse(value.get_ref<const std::string&>());
  if (!url) return refuse(url.error().message());
  return url->href();
}

Result<PackageSource> platform_entry(const std::string& key, const json& value) {
  const std::string where = " in platform `" + key + "`";
  if (!value.is_object())
    return refuse("invalid type for platform `" + key + "`: expected an object");
  const json* url = member(value, "url");
  if (url == nullptr) return refuse("missing field `url`" + where);
  const json* signature = member(value, "signature");
  if (signature == nullptr) return refuse("missing field `signature`" + where);
  // The signature's type is checked before the URL is parsed, so a platform entry with both wrong
  // reports the signature.
  if (!signature->is_string())
    return refuse("invalid type for `signature`" + where + ": expected a text");
  auto address = url_text(*url, where);
  if (!address) return std::unexpected(address.error());
  return PackageSource{std::move(*address), signature->get<std::string>()};
}

// "name" is another key for the version; a member that is there counts, null or not.
const json* present(const json& object, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

Result<base::SemVer> version_of(const json& object) {
  const json* version = present(object, "version");
  const json* name = present(object, "name");
  // With both keys given, even if one of them is null, the manifest is refused as a duplicate; a
  // null under the single key given fails the text check below.
  if (version != nullptr && name != nullptr) return refuse("duplicate field `version`");
  if (version == nullptr) version = name;
  if (version == nullptr) return refuse("missing field `version`");
  if (!version->is_string()) return refuse("invalid type for `version`: expected a text");
  std::string_view text = version->get_ref<const std::string&>();
  while (text.starts_with('v')) text.remove_prefix(1);
  auto parsed = base::SemVer::parse(text);
  if (!parsed) return refuse(parsed.error().message());
  return *parsed;
}

}  // namespace

Result<ReleaseManifest> read_manifest(const json& value) {
  if (!value.is_object()) return refuse("invalid type: expected the release manifest as an object");
  ReleaseManifest out;
  auto version = version_of(value);
  if (!version) return std::unexpected(version.error());
  out.version = std::move(*version);

  if (const json* notes = member(value, "notes")) {
    if (!notes->is_string()) return refuse("invalid type for `notes`: expected a text");
    out.notes = notes->get<std::string>();
  }
  if (const json* date = member(value, "pub_date")) {
    if (!date->is_string()) return refuse("invalid value for `pub_date`: expected a text");
    auto parsed = DateTime::parse(date->get_ref<const std::string&>());
    if (!parsed) return refuse("invalid value for `pub_date`: " + parsed.error().message());
    out.pub_date = std::move(*parsed);
  }

  // When "platforms" is present and not null, the top-level url and signature are never read and
  // package stays unset.
  if (const json* platforms = member(value, "platforms")) {
    if (!platforms->is_object()) return refuse("invalid type for `platforms`: expected an object");
    std::map<std::string, PackageSource> entries;
    for (const auto& [key, entry] : platforms->items()) {
      auto source = platform_entry(key, entry);
      if (!source) return std::unexpected(source.error());
      entries.emplace(key, std::move(*source));
    }
    out.platforms = std::move(entries);
  } else {
    const json* url = member(value, "url");
    if (url == nullptr) return refuse("the `url` field was not set on the updater response");
    const json* signature = member(value, "signature");
    if (signature == nullptr) {
      return refuse("the `signature` field was not set on the updater response");
    }
    if (!signature->is_string()) return refuse("invalid type for `signature`: expected a text");
    auto address = url_text(*url, "");
    if (!address) return std::unexpected(address.error());
    out.package = PackageSource{std::move(*address), signature->get<std::string>()};
  }
  // The whole input object is kept, so the offer built in check can carry fields this reader
  // ignores.
  out.raw = value;
  return out;
}

Result<PackageSource> ReleaseManifest::source_for(const std::string& platform_key) const {
  // Without platforms, read_manifest has always set package, and it is returned whatever key is
  // asked for. With platforms, only an entry under exactly this key is accepted and the top-level
  // package is never consulted.
  if (!platforms) return *package;
  auto it = platforms->find(platform_key);
  if (it == platforms->end()) {
    return fail(
        ErrorKind::target_not_found,
        "the platform `" + platform_key + "` was not found on the response `platforms` object");
  }
  return it->second;
}

}  // namespace quillmar::plugins::updater
