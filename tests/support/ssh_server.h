#pragma once

// An sshd of the test's own on 127.0.0.1, for sshfs: a free port, its own host key, the one
// client key that may log in as root, and its own configuration, pid file and log, all in
// one directory. It is stopped by its pid when the object goes.

#include <filesystem>

#include "support/background_process.h"

namespace merivol::testing {

class SshServer {
 public:
  // Started and listening; Unavailable when it cannot be.
  explicit SshServer(const std::filesystem::path& dir);
  ~SshServer() { stop(); }
  SshServer(const SshServer&) = delete;
  SshServer& operator=(const SshServer&) = delete;

  int port() const { return port_; }
  // The key that logs in, and the known_hosts file that holds this server's key alone:
  // a client that checks it can reach no other server on that port.
  const std::filesystem::path& client_key() const { return client_key_; }
  const std::filesystem::path& known_hosts() const { return known_hosts_; }

  void stop() { sshd_.stop(); }

 private:
  bool start_on(int port);

  std::filesystem::path dir_;
  std::filesystem::path client_key_;
  std::filesystem::path known_hosts_;
  int port_ = 0;
  BackgroundProcess sshd_;
};

}  // namespace merivol::testing
