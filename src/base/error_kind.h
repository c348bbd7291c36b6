#pragma once

#include <string_view>

namespace quillmar {

// What failed. Each kind has one text, the one debug forms and fatal reports show.
enum class ErrorKind {
  acl,
  args,
  arguments,
  base64,
  binary_not_found_in_archive,
  bridge,
  channel,
  command,
  date_time,
  empty_endpoints,
  event_loop,
  extract,
  failed_to_determine_extract_path,
  forbidden,
  insecure_transport_protocol,
  invalid_environment,
  invalid_updater_format,
  io,
  manifest_too_large,
  network,
  open,
  path,
  pattern,
  plugin,
  plugin_initialization,
  release_not_found,
  resource,
  scope,
  semver,
  serialization,
  settings,
  setup,
  shell,
  signature,
  signature_utf8,
  target_not_found,
  // A test double's own failure, so a test can tell it from one the program made.
  test,
  // A failure asked for through QUILLMAR_TEST_FAULT.
  test_fault,
  url,
  url_parse,
  url_pattern,
  web_view2,
  window,
};

std::string_view kind_text(ErrorKind kind);

}  // namespace quillmar
