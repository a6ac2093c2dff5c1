#pragma once

// A program that runs beside the test until the test stops it: a FUSE driver kept in the
// foreground, or a server of the test's own. It gets SIGTERM when the thread that started it
// ends, so none outlives a test that died.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace merivol::testing {

class BackgroundProcess {
 public:
  struct Options {
    // Standard output and standard error go here; standard input is /dev/null.
    std::filesystem::path log = "/dev/null";
    // Changes to the environment (the child starts from the small fixed one of the tests).
    std::map<std::string, std::string> environment = {};
    // A process group of its own, so that stop() reaches the children it forks too.
    bool own_process_group = false;
  };

  BackgroundProcess() = default;
  BackgroundProcess(const std::filesystem::path& program, std::vector<std::string> arguments,
                    const Options& options);
  ~BackgroundProcess() { stop(); }
  BackgroundProcess(BackgroundProcess&& other) noexcept;
  BackgroundProcess& operator=(BackgroundProcess&& other) noexcept;
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Whether it still runs; once it has ended, how is in ended_how().
  bool running();
  const std::string& ended_how() const { return ended_how_; }

  // Waits up to `patience` for it to end by itself (a FUSE driver whose file system was
  // unmounted), then kills it.
  void wait_for_end(std::chrono::milliseconds patience);
  // SIGTERM by its pid (its process group, when it has one), then as wait_for_end.
  void stop(std::chrono::milliseconds patience = std::chrono::seconds(5));

 private:
  void signal(int number) const;
  void reaped(int status);

  pid_t pid_ = -1;
  bool own_process_group_ = false;
  std::string ended_how_;
};

}  // namespace merivol::testing
