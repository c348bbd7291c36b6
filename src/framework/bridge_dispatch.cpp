/*
 * Turns one bridge HTTP request into a routed command call and sends the answer back. A preflight
 * is answered at once. Any other request is parsed, its caller is classified from Origin and the
 * webview URI, and the call goes to route_command. The Responder given to route_command encodes
 * the result, adds CORS headers and replies on the main thread.
 */
#include "framework/bridge_dispatch.h"

#include "framework/application_core.h"
#include "framework/bridge_protocol.h"
#include "framework/caller_classification.h"
#include "framework/command_router.h"

namespace quillmar::framework {

void dispatch_bridge_request(ApplicationHandle handle, platform::BridgeHttpRequest request,
                             platform::BridgeReply reply) {
  // Preflight requests carry no command, so they are answered before any parsing.
  if (request.method == "OPTIONS") {
    auto answer = preflight_answer();
    add_cors_headers(answer, request);
    reply(std::move(answer));
    return;
  }
  auto origin_header = find_header(request.headers, "origin");
  // The Origin is copied into the lambda because the request's fields are moved into the call
  // below.
  auto respond = [handle, reply,
                  origin = std::string{origin_header.value_or("")}](InvokeResult result) {
    auto answer = encode_bridge_answer(result);
    platform::BridgeHttpRequest cors_source;
    if (!origin.empty()) cors_source.headers.emplace_back("origin", origin);
    add_cors_headers(answer, cors_source);
    handle.run_on_main_thread(
        [reply, answer = std::move(answer)]() mutable { reply(std::move(answer)); });
  };
  auto command = parse_bridge_request(request);
  if (!command) {
    // A parse failure is answered directly and never reaches routing or the access gate.
    respond(fail(ErrorKind::bridge, command.error().message()));
    return;
  }
  // The engine sets Origin; a page cannot, so this names the calling frame.
  auto caller = classify_caller(origin_header, request.webview_uri);
  // The parsed body is passed on even when it holds an error, so that error is answered only after
  // the access check.
  CommandCall call{std::move(command->key),          std::move(command->body),
                   std::move(command->headers),      std::move(request.window_label),
                   std::move(request.webview_label), std::move(caller)};
  Responder responder(call.key, std::move(respond));
  // The access gate is built from the context's access settings for each request.
  route_command(AccessGate::of(handle.context().access), handle.plugins(), handle, std::move(call),
                std::move(responder));
}

}  // namespace quillmar::framework
