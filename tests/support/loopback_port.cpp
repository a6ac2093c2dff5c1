/*
 * Both queries open a TCP socket that closes when they return, so neither keeps a port: one binds
 * to port 0 and reads back the number the kernel chose, the other tries to connect.
 */
#include "support/loopback_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "support/host_tools.h"

namespace merivol::testing {
namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (fd_ < 0) throw std::runtime_error(system_error("socket"));
  }
  ~Socket() { ::close(fd_); }
  // A copy would close the same descriptor twice.
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

int free_loopback_port() {
  const Socket socket;
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  // getsockname overwrites `address`, whose port was still 0 for the bind, with the assigned one.
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw Unavailable(system_error("no free port on 127.0.0.1"));
  }
  return ntohs(address.sin_port);
}

bool accepts_connections(int port) {
  const Socket socket;
  const sockaddr_in address = loopback(port);
  // A failed connect gives false whatever its errno; failing to create the socket throws instead.
  return ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace merivol::testing
