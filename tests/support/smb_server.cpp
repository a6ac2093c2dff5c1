/*
 * Runs smbd on a loopback port with a configuration written into dir_, and ends it together with
 * its helpers. The constructor makes the directories and tries ports through start_on, which
 * writes the configuration, launches smbd and polls until the port answers. stop ends smbd, then
 * searches /proc for processes whose command line carries the same configuration path. That path
 * is the only link to the helpers, so start_on and stop must build it alike.
 */
#include "support/smb_server.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/host_tools.h"
#include "support/loopback_port.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

using namespace std::chrono_literals;

// The command line of process `pid`, its words each ended by a NUL; empty when the process
// has gone meanwhile (the read then fails with ESRCH).
std::string command_line_of(const std::string& pid) {
  std::string line;
  const int fd = ::open(("/proc/" + pid + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return line;
  char buffer[4096];
  // Read in pieces until read gives 0 or an error; whatever came before an error is still
  // returned.
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    line.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return line;
}

// The processes whose command line names `config` as their configuration file.
std::vector<pid_t> started_with(const std::filesystem::path& config) {
  const std::string option = "--configfile=" + config.string();
  std::vector<pid_t> pids;
  std::error_code error;
  // With the error_code overload, a /proc that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // Process directories have names of digits alone; entries such as "self" and "meminfo" are
    // passed over.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // The NUL ends the word, so a search for /t/smb.conf does not match a process started with
    // /t/smb.conf.old.
    if (command_line_of(name).find(option + '\0') != std::string::npos) {
      pids.push_back(std::stoi(name));
    }
  }
  return pids;
}

}  // namespace

void SmbServer::stop() {
  // smbd goes first, as it starts helpers on demand and could add more during the passes below.
  smbd_.stop();
  // Each is killed by its pid; a worker whose helper goes first is found on the next pass.
  for (int pass = 0; pass < 50; ++pass) {
    // A killed process that is not yet reaped shows an empty command line, so it no longer counts.
    // The first pass that finds nothing ends the work; 50 passes of 10 ms bound the waiting to
    // about half a second plus the scans.
    const std::vector<pid_t> helpers = started_with(dir_ / "smb.conf");
    if (helpers.empty()) return;
    for (const pid_t pid : helpers) ::kill(pid, SIGKILL);
    std::this_thread::sleep_for(10ms);
  }
}

SmbServer::SmbServer(const std::filesystem::path& dir, const std::filesystem::path& shared)
    : dir_(dir) {
  tool("smbd", "samba");
  // These names must match the in_dir entries of the configuration in start_on.
  for (const char* private_dir : {"private", "state", "lock", "cache", "pid", "ncalrpc"}) {
    std::filesystem::create_directories(dir_ / private_dir);
  }
  for (int attempt = 0; attempt < 5; ++attempt) {
    // A port that was free when picked can be taken before smbd binds it, so each attempt picks
    // anew. Other failures leave start_on as Unavailable and are not retried.
    if (start_on(free_loopback_port(), shared)) return;
  }
  throw Unavailable("smbd found no free port on 127.0.0.1 in five tries");
}

// false when another process took the port first.
bool SmbServer::start_on(int port, const std::filesystem::path& shared) {
  const std::filesystem::path config = dir_ / "smb.conf";
  const std::filesystem::path log = dir_ / "smbd.log";
  const auto in_dir = [this](const char* name) { return (dir_ / name).string(); };
  // Unknown users become the guest, the share admits guests only, and its file work is done as
  // root, so no account has to be set up. Each attempt rewrites the file with its own port.
  write_file(config, lines_of({
                         "[global]",
                         "interfaces = 127.0.0.1",
                         "bind interfaces only = yes",
                         "smb ports = " + std::to_string(port),
                         "disable netbios = yes",
                         "server role = standalone server",
                         "server min protocol = SMB2",
                         "private dir = " + in_dir("private"),
                         "binddns dir = " + in_dir("private"),
                         "state directory = " + in_dir("state"),
                         "lock directory = " + in_dir("lock"),
                         "cache directory = " + in_dir("cache"),
                         "pid directory = " + in_dir("pid"),
                         "ncalrpc dir = " + in_dir("ncalrpc"),
                         "passdb backend = tdbsam:" + in_dir("private") + "/passdb.tdb",
                         "log file = " + log.string(),
                         "map to guest = Bad User",
                         "load printers = no",
                         "printcap name = /dev/null",
                         "disable spoolss = yes",
                         "[" + std::string(kShare) + "]",
                         "path = " + shared.string(),
                         "read only = no",
                         "guest ok = yes",
                         "guest only = yes",
                         "force user = root",
                     }));
  // Emptied for each attempt, so that an "Address already in use" left by the previous port is not
  // taken for this one's.
  write_file(log, "");
  // In the foreground and in a process group of its own, which holds the processes it forks.
  smbd_ = BackgroundProcess(
      tool("smbd", "samba"),
      {"--foreground", "--no-process-group", "--debug-stdout", "--configfile=" + config.string()},
      {.log = log, .own_process_group = true});
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // An answering port is not enough: it may belong to another process while smbd has already
  // failed to bind. The body then finds smbd ended and reads the reason from the log.
  while (!accepts_connections(port) || !smbd_.running()) {
    if (!smbd_.running()) {
      const std::string said = read_file(log);
      if (said.find("Address already in use") != std::string::npos) return false;
      throw Unavailable("smbd ended (" + smbd_.ended_how() + "):" + tail_of(log));
    }
    if (std::chrono::steady_clock::now() > deadline) {
      throw Unavailable("smbd did not listen within 10 s:" + tail_of(log));
    }
    std::this_thread::sleep_for(5ms);
  }
  // Set only on success; until then port() gives 0.
  port_ = port;
  return true;
}

}  // namespace merivol::testing
