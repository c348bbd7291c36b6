#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/read_file.h"
#include "support/write_file.h"

namespace quillmar::testing {

std::string base64(std::string_view bytes);
std::vector<std::uint8_t> bytes_of(std::string_view text);
int run_quietly(const std::string& command);
std::string shell_quote(const std::filesystem::path& path);

// A minisign key pair made by the real minisign program in `folder`.
struct MinisignKeys {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;
  std::string public_text() const { return read_file(public_file); }
  std::string pubkey_setting() const { return base64(public_text()); }
};
MinisignKeys make_minisign_keys(const std::filesystem::path& folder);

// The signature file minisign writes for `file`, prehashed or with -l.
std::string minisign_sign(const MinisignKeys& keys, const std::filesystem::path& file,
                          bool legacy = false, const std::string& trusted_comment = "test");

// A zip archive with these entries, in this order, written by libarchive.
std::vector<std::uint8_t> make_zip(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace quillmar::testing
