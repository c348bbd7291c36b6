#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/semver.h"
#include "plugins/updater/rfc3339.h"

namespace quillmar::plugins::updater {

// Where one platform's package lies.
struct PackageSource {
  std::string url;
  std::string signature;  // base64 of a minisign signature file
};

// An update manifest as read from the endpoint's answer.
struct ReleaseManifest {
  base::SemVer version;
  std::optional<std::string> notes;
  std::optional<DateTime> pub_date;
  // With "platforms" present only its entries count; otherwise the top-level package.
  std::optional<std::map<std::string, PackageSource>> platforms;
  std::optional<PackageSource> package;
  nlohmann::json raw;

  Result<PackageSource> source_for(const std::string& platform_key) const;
};

Result<ReleaseManifest> read_manifest(const nlohmann::json& value);

// What a check returns when the endpoint offers a newer release.
struct UpdateOffer {
  std::string version;  // the parsed version printed back, without leading "v"s
  std::string current_version;
  std::optional<std::string> notes;
  std::optional<DateTime> pub_date;
  std::string download_url;
  std::string signature;
  nlohmann::json manifest;
};

}  // namespace quillmar::plugins::updater
