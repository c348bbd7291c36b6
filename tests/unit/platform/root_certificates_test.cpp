/*
 * Checks the compiled-in root certificate bundle against the configured source. Both are reduced
 * to multisets of PEM bodies, which must be equal and hold more than 100 entries. No body found
 * under the local CA folder may appear among them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/read_file.h"

namespace quillmar::platform {
// Declared extern so the test reads the bundle text linked into the program.
extern const std::string_view mozilla_root_certificates;
}

namespace {

namespace fs = std::filesystem;

// The base64 bodies of the PEM certificates in `text`, without line breaks.
std::multiset<std::string> certificates_in(std::string_view text) {
  constexpr std::string_view begin = "-----BEGIN CERTIFICATE-----";
  constexpr std::string_view end = "-----END CERTIFICATE-----";
  std::multiset<std::string> out;
  // Each search resumes after the previous end line; a begin line with no end line records a
  // failure and stops the scan.
  for (auto at = text.find(begin); at != std::string_view::npos; at = text.find(begin, at)) {
    at += begin.size();
    auto stop = text.find(end, at);
    if (stop == std::string_view::npos) {
      ADD_FAILURE() << "a certificate without its end line";
      break;
    }
    std::string body;
    // Line breaks and spaces are dropped, so one certificate wrapped differently compares equal.
    for (char c : text.substr(at, stop - at)) {
      if (c != '\n' && c != '\r' && c != ' ') body += c;
    }
    // A multiset keeps duplicates, so a certificate listed twice in one source must be listed
    // twice in the other.
    out.insert(body);
    at = stop + end.size();
  }
  return out;
}

using quillmar::testing::read_file;

// The certificates of a folder's *.crt files (recursively), or of one file.
std::multiset<std::string> certificates_of(const fs::path& source) {
  std::vector<fs::path> files;
  // A folder is searched recursively for .crt files; a path that does not exist gives an empty
  // multiset.
  if (fs::is_directory(source)) {
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
      if (entry.path().extension() == ".crt") files.push_back(entry.path());
    }
  } else if (fs::exists(source)) {
    files.push_back(source);
  }
  std::multiset<std::string> out;
  // merge moves the nodes of each file's multiset into out, duplicates included.
  for (const auto& file : files) out.merge(certificates_in(read_file(file)));
  return out;
}

TEST(RootCertificatesTest, AreTheCertificatesOfTheConfiguredSourceAndNoLocalAuthority) {
  const auto compiled_in = certificates_in(quillmar::platform::mozilla_root_certificates);
  EXPECT_GT(compiled_in.size(), 100u);
  EXPECT_EQ(compiled_in, certificates_of(QUILLMAR_ROOT_CERTIFICATES_SOURCE));

  // What an administrator added to this machine's store is trusted by no release.
  for (const auto& local : certificates_of("/usr/local/share/ca-certificates")) {
    // Only the first 64 characters of a body are printed, enough to tell it apart.
    EXPECT_EQ(compiled_in.count(local), 0u)
        << "a local authority is compiled in: " << local.substr(0, 64) << "...";
  }
}

}  // namespace
