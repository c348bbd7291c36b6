/*
 * Helpers for the updater tests: byte and base64 conversion, shell runs of the minisign program to
 * make keys and signatures, and zip archives built in memory with libarchive.
 */
#include "test_tools.h"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace quillmar::testing {

std::string base64(std::string_view bytes) {
  // sodium_base64_encoded_len counts a terminating NUL, which sodium_bin2base64 writes, so the
  // resize below drops that last character.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

int run_quietly(const std::string& command) {
  // Output and input are redirected so the tool neither prints nor waits for a prompt. The result
  // is std::system's raw status, zero on success.
  return std::system((command + " >/dev/null 2>&1 </dev/null").c_str());
}

std::string shell_quote(const std::filesystem::path& path) {
  // Single quotes keep a path with spaces in one shell word.
  return "'" + path.string() + "'";
}

MinisignKeys make_minisign_keys(const std::filesystem::path& folder) {
  MinisignKeys keys{folder / "key.pub", folder / "key.sec"};
  // -W makes the secret key without a password, so signing later needs no prompt.
  if (run_quietly("minisign -G -W -p " + shell_quote(keys.public_file) + " -s " +
                  shell_quote(keys.secret_file)) != 0) {
    throw std::runtime_error("minisign -G failed");
  }
  return keys;
}

std::string minisign_sign(const MinisignKeys& keys, const std::filesystem::path& file, bool legacy,
                          const std::string& trusted_comment) {
  auto signature = file.string() + ".minisig";
  // minisign writes the signature beside the file with .minisig appended. The old one is removed
  // first so that a stale signature cannot be returned.
  std::filesystem::remove(signature);
  if (run_quietly("minisign -S -W " + std::string{legacy ? "-l " : ""} + "-s " +
                  shell_quote(keys.secret_file) + " -m " + shell_quote(file) + " -t '" +
                  trusted_comment + "'") != 0) {
    throw std::runtime_error("minisign -S failed");
  }
  return read_file(signature);
}

std::vector<std::uint8_t> make_zip(
    const std::vector<std::pair<std::string, std::string>>& entries) {
  // The archive is written into a fixed 1 MiB buffer; used receives the written length, and the
  // buffer is cut to it at the end.
  std::vector<std::uint8_t> buffer(1 << 20);
  std::size_t used = 0;
  archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  for (const auto& [name, content] : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(content.size()));
    archive_write_header(writer, entry);
    archive_write_data(writer, content.data(), content.size());
    archive_entry_free(entry);
  }
  // Closing finishes the archive, so used is only complete after this call.
  archive_write_close(writer);
  archive_write_free(writer);
  buffer.resize(used);
  return buffer;
}

}  // namespace quillmar::testing
