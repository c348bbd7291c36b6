#include "support/connect_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quillmar::testing {
namespace {

// Closes the descriptor it owns when destroyed; a negative descriptor is held but not closed, and
// copying is deleted so the descriptor is closed only once.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Returns a connected descriptor or -1; the socket is closed when connect fails.
int connect_loopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Loops because send may write fewer bytes than asked; MSG_NOSIGNAL makes a closed peer an error
// return instead of SIGPIPE.
bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

ConnectProxy::ConnectProxy() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 in the zeroed address lets the system choose; getsockname then reads back the chosen
  // port.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("the test proxy could not listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

// stopping_ is set before joining so the accept loop and every serve loop leave within one poll
// timeout; only the acceptor appends to connections_, so the list no longer changes once that
// thread is joined.
ConnectProxy::~ConnectProxy() {
  stopping_ = true;
  acceptor_.join();
  for (auto& connection : connections_) connection.join();
  ::close(listener_);
}

std::vector<std::string> ConnectProxy::targets() const {
  std::lock_guard lock(mutex_);
  return targets_;
}

void ConnectProxy::accept_loop() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 50) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    connections_.emplace_back([this, client] { serve(client); });
  }
}

void ConnectProxy::serve(int client_fd) {
  Socket client{client_fd};
  std::string request;
  char buffer[16384];
  // Reads until the blank line that ends the request head, or until 8192 bytes have arrived.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192) {
    pollfd waiting{client.get(), POLLIN, 0};
    if (stopping_ || ::poll(&waiting, 1, 50) < 0) return;
    if (waiting.revents == 0) continue;
    ssize_t n = ::recv(client.get(), buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  // "CONNECT 127.0.0.1:PORT HTTP/1.1"
  if (!request.starts_with("CONNECT ")) return;
  std::string target = request.substr(8, request.find(' ', 8) - 8);
  {
    std::lock_guard lock(mutex_);
    // Every CONNECT target is recorded, including the ones refused below.
    targets_.push_back(target);
  }
  auto colon = target.rfind(':');
  if (target.substr(0, colon) != "127.0.0.1") return;
  Socket upstream{connect_loopback(std::stoi(target.substr(colon + 1)))};
  if (upstream.get() < 0) return;
  const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
  if (!send_all(client.get(), established.data(), established.size())) return;

  while (!stopping_) {
    pollfd ends[2] = {{client.get(), POLLIN, 0}, {upstream.get(), POLLIN, 0}};
    if (::poll(ends, 2, 50) < 0) return;
    for (int i = 0; i < 2; ++i) {
      if (ends[i].revents == 0) continue;
      ssize_t n = ::recv(ends[i].fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      // ends[1 - i] is the opposite socket, so bytes read from one end are written to the other.
      if (!send_all(ends[1 - i].fd, buffer, static_cast<std::size_t>(n))) return;
    }
  }
}

}  // namespace quillmar::testing
