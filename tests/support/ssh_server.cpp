/*
 * Runs one sshd child that accepts a single, freshly made client key. The constructor makes both
 * key pairs once, then tries up to five ports with start_on, which writes the configuration,
 * launches the daemon and waits until it is ready. Only then is known_hosts written, since its
 * entry names the port. A port lost to another process leads to a new try; another early end or a
 * timeout gives Unavailable.
 */
#include "support/ssh_server.h"

#include <chrono>
#include <thread>

#include "support/host_tools.h"
#include "support/loopback_port.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

using namespace std::chrono_literals;

// Leaves the private key in `path` and the public key beside it with .pub added. ssh-keygen asks
// before it overwrites a key, so `path` must not exist yet.
void make_key(const std::filesystem::path& path) {
  run_tool(tool("ssh-keygen", "openssh-client"),
           {"-q", "-t", "ed25519", "-N", "", "-C", "merivol-test", "-f", path.string()});
}

// The pid file ends with a line break, and "1234\n" would not equal the "1234" that start_on
// compares it with.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

SshServer::SshServer(const std::filesystem::path& dir)
    : dir_(dir), client_key_(dir / "client_key"), known_hosts_(dir / "known_hosts") {
  const std::filesystem::path sshd = tool("sshd", "openssh-server");
  tool("ssh", "openssh-client");
  // sshd insists on its privilege separation directory.
  std::filesystem::create_directories("/run/sshd");
  make_key(dir_ / "host_key");
  make_key(client_key_);
  // copy_file throws when the target exists, so each SshServer needs a directory that served no
  // other.
  std::filesystem::copy_file(dir_ / "client_key.pub", dir_ / "authorized_keys");
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (start_on(free_loopback_port())) return;
  }
  throw Unavailable("sshd found no free port on 127.0.0.1 in five tries");
}

// false when another process took the port first.
bool SshServer::start_on(int port) {
  const std::filesystem::path config = dir_ / "sshd_config";
  const std::filesystem::path log = dir_ / "sshd.log";
  const std::filesystem::path pid_file = dir_ / "sshd.pid";
  std::filesystem::remove(pid_file);
  write_file(config, lines_of({
                         "ListenAddress 127.0.0.1",
                         "Port " + std::to_string(port),
                         "HostKey " + (dir_ / "host_key").string(),
                         "PidFile " + pid_file.string(),
                         "AuthorizedKeysFile " + (dir_ / "authorized_keys").string(),
                         "PermitRootLogin prohibit-password",
                         "PasswordAuthentication no",
                         "KbdInteractiveAuthentication no",
                         "StrictModes no",
                         "UsePAM no",
                         "Subsystem sftp internal-sftp",
                     }));
  write_file(log, "");
  // With -D sshd does not detach, so the pid of this child is the one sshd writes to its pid file.
  sshd_ = BackgroundProcess(tool("sshd", "openssh-server"),
                            {"-D", "-E", log.string(), "-f", config.string()}, {.log = log});
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // The end of the child is looked for first, so that a lost port is reported at once and not
  // after the whole 10 s.
  while (true) {
    if (!sshd_.running()) {
      const std::string said = read_file(log);
      if (said.find("Address already in use") != std::string::npos ||
          said.find("Cannot bind") != std::string::npos) {
        return false;
      }
      throw Unavailable("sshd ended (" + sshd_.ended_how() + "):" + tail_of(log));
    }
    // The pid file is written once it listens.
    if (std::filesystem::exists(pid_file) &&
        trimmed(read_file(pid_file)) == std::to_string(sshd_.pid()) && accepts_connections(port)) {
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw Unavailable("sshd did not listen within 10 s:" + tail_of(log));
    }
    std::this_thread::sleep_for(5ms);
  }
  port_ = port;
  write_file(known_hosts_,
             "[127.0.0.1]:" + std::to_string(port) + " " + read_file(dir_ / "host_key.pub"));
  return true;
}

}  // namespace merivol::testing
