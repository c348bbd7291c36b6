// One GET through the updater's HTTP client, trusting the PEM root in the file named by the
// second argument besides the compiled-in ones; prints "<status> <body>" or "error: <text>".
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/http_client.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: https_probe URL ROOT.pem\n", stderr);
    return 64;
  }
  std::ifstream root_file(argv[2], std::ios::binary);
  std::stringstream root;
  root << root_file.rdbuf();
  quillmar::platform::HttpClientOptions options;
  options.extra_root_pem = root.str();
  auto client = quillmar::platform::make_http_client(options);

  std::string body;
  quillmar::platform::ResponseHandler handler{
      [](const quillmar::platform::HttpResponseHead&)
          -> quillmar::Result<quillmar::platform::BodyDecision> {
        return quillmar::platform::BodyDecision::read;
      },
      [&](std::span<const std::uint8_t> chunk) -> quillmar::Result<void> {
        body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        return {};
      }};
  auto head =
      client->get({argv[1], {{"Accept", "application/json"}}, "quillmar-updater/1.0.1"}, handler);
  if (!head) {
    std::printf("error: %s\n", head.error().message().c_str());
    return 2;
  }
  std::printf("%d %s\n", head->status, body.c_str());
  return 0;
}
