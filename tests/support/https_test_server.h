#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace quillmar::testing {

// An HTTPS server on 127.0.0.1 with a certificate from a root made for it at start. Routes are
// cpp-httplib handlers; the root's PEM is what a client must trust to reach it.
class HttpsTestServer {
 public:
  // `routes` adds the handlers before the server starts listening.
  explicit HttpsTestServer(const std::function<void(httplib::Server&)>& routes);
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;
  ~HttpsTestServer();

  std::string url(const std::string& path) const;
  int port() const { return port_; }
  const std::string& root_pem() const { return root_pem_; }

  // For handlers that hold a connection open: true once the server is shutting down.
  bool stopping() const { return stopping_.load(); }
  // Sleeps up to `limit`, returning early when the server shuts down.
  void linger(std::chrono::milliseconds limit) const;

 private:
  TempDir certificates_;
  std::string root_pem_;
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace quillmar::testing
