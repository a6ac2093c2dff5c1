#pragma once

// An smbd of the test's own on 127.0.0.1 alone, for smbnetfs: a free port, one share that
// anyone may write as root, and its own configuration, private, state, lock and cache
// directories and log, all in one directory. It is stopped by its pid (with the processes
// it forked) when the object goes, and so are the RPC helpers smbd starts on demand
// (samba-dcerpcd and its rpcd_* workers), which leave its process group: they are found by
// the configuration file they were started with.

#include <filesystem>
#include <string>

#include "support/background_process.h"

namespace merivol::testing {

class SmbServer {
 public:
  // Serving `shared` as the share "share"; Unavailable when it cannot be.
  SmbServer(const std::filesystem::path& dir, const std::filesystem::path& shared);
  ~SmbServer() { stop(); }
  SmbServer(const SmbServer&) = delete;
  SmbServer& operator=(const SmbServer&) = delete;

  int port() const { return port_; }
  static constexpr const char* kShare = "share";

  void stop();

 private:
  bool start_on(int port, const std::filesystem::path& shared);

  std::filesystem::path dir_;
  int port_ = 0;
  BackgroundProcess smbd_;
};

}  // namespace merivol::testing
