/*
 * Maps each ErrorKind to the single text that Error::debug and fatal reports print. The text is
 * the enumerator's words, each capitalised and joined together.
 */
#include "base/error_kind.h"

#include <utility>

namespace quillmar {

std::string_view kind_text(ErrorKind kind) {
  // The switch has no default, so compilers that warn about unhandled enumerators will flag a new
  // kind that has no case here.
  switch (kind) {
    case ErrorKind::acl:
      return "Acl";
    // Args and Arguments are separate kinds with separate texts, and both must keep their own
    // case.
    case ErrorKind::args:
      return "Args";
    case ErrorKind::arguments:
      return "Arguments";
    case ErrorKind::base64:
      return "Base64";
    case ErrorKind::binary_not_found_in_archive:
      return "BinaryNotFoundInArchive";
    case ErrorKind::bridge:
      return "Bridge";
    case ErrorKind::channel:
      return "Channel";
    case ErrorKind::command:
      return "Command";
    // Shows the joining rule: date_time becomes DateTime.
    case ErrorKind::date_time:
      return "DateTime";
    case ErrorKind::empty_endpoints:
      return "EmptyEndpoints";
    case ErrorKind::event_loop:
      return "EventLoop";
    case ErrorKind::extract:
      return "Extract";
    case ErrorKind::failed_to_determine_extract_path:
      return "FailedToDetermineExtractPath";
    case ErrorKind::forbidden:
      return "Forbidden";
    case ErrorKind::insecure_transport_protocol:
      return "InsecureTransportProtocol";
    case ErrorKind::invalid_environment:
      return "InvalidEnvironment";
    case ErrorKind::invalid_updater_format:
      return "InvalidUpdaterFormat";
    case ErrorKind::io:
      return "Io";
    case ErrorKind::manifest_too_large:
      return "ManifestTooLarge";
    case ErrorKind::network:
      return "Network";
    case ErrorKind::open:
      return "Open";
    case ErrorKind::path:
      return "Path";
    case ErrorKind::pattern:
      return "Pattern";
    case ErrorKind::plugin:
      return "Plugin";
    case ErrorKind::plugin_initialization:
      return "PluginInitialization";
    case ErrorKind::release_not_found:
      return "ReleaseNotFound";
    case ErrorKind::resource:
      return "Resource";
    case ErrorKind::scope:
      return "Scope";
    // SemVer keeps its inner capital, so it does not follow the plain joining rule.
    case ErrorKind::semver:
      return "SemVer";
    case ErrorKind::serialization:
      return "Serialization";
    case ErrorKind::settings:
      return "Settings";
    case ErrorKind::setup:
      return "Setup";
    case ErrorKind::shell:
      return "Shell";
    case ErrorKind::signature:
      return "Signature";
    // Shows how a kind mixing a word and a short form is joined: SignatureUtf8.
    case ErrorKind::signature_utf8:
      return "SignatureUtf8";
    case ErrorKind::target_not_found:
      return "TargetNotFound";
    case ErrorKind::test:
      return "Test";
    case ErrorKind::test_fault:
      return "TestFault";
    case ErrorKind::url:
      return "Url";
    case ErrorKind::url_parse:
      return "UrlParse";
    case ErrorKind::url_pattern:
      return "UrlPattern";
    // The digit stays as it is.
    case ErrorKind::web_view2:
      return "WebView2";
    case ErrorKind::window:
      return "Window";
  }
  // Reachable only with a value that matches no enumerator, for example one cast from an
  // out-of-range integer. Reaching it is undefined behaviour, so callers must pass a named kind.
  std::unreachable();
}

}  // namespace quillmar
