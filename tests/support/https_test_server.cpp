#include "support/https_test_server.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/read_file.h"

namespace quillmar::testing {
namespace {

void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("command failed: " + command);
  }
}

// A root authority and a server certificate for 127.0.0.1 signed by it.
void make_certificates(const std::filesystem::path& dir) {
  const std::string d = "'" + dir.string() + "'";
  const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  run("openssl req -x509" + ec + " -keyout " + d + "/root.key -out " + d +
      "/root.pem -days 2 -subj /CN=quillmar-test-root"
      " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign");
  std::ofstream(dir / "server.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                       "basicConstraints=CA:FALSE\n"
                                       "extendedKeyUsage=serverAuth\n";
  run("openssl req" + ec + " -keyout " + d + "/server.key -out " + d +
      "/server.csr -subj /CN=127.0.0.1");
  run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/root.pem -CAkey " + d +
      "/root.key -CAcreateserial -days 2 -out " + d + "/server.pem -extfile " + d + "/server.ext");
}

}  // namespace

HttpsTestServer::HttpsTestServer(const std::function<void(httplib::Server&)>& routes) {
  make_certificates(certificates_.path());
  root_pem_ = read_file(certificates_ / "root.pem");
  server_ = std::make_unique<httplib::SSLServer>((certificates_ / "server.pem").c_str(),
                                                 (certificates_ / "server.key").c_str());
  if (!server_->is_valid()) throw std::runtime_error("the test server's TLS set-up failed");
  routes(*server_);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the test server could not bind 127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  for (int i = 0; i < 500 && !server_->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

HttpsTestServer::~HttpsTestServer() {
  stopping_ = true;
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string HttpsTestServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpsTestServer::linger(std::chrono::milliseconds limit) const {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!stopping() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace quillmar::testing
