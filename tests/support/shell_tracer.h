#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace merivol::testing {

// strace attached to an interactive shell from outside it, following the jobs the shell
// starts: it injects faults (a rename held up as on a slow file system, a signal at a chosen
// call) into a job without being part of it, so that the job's stops and the shell's job
// control are exactly what they are without it. Detached when the object goes.
class ShellTracer {
 public:
  // `strace_options` as for strace: {"-e", "inject=renameat2:delay_enter=1500000:when=2"}.
  // Returns once strace has attached.
  ShellTracer(pid_t shell, const std::vector<std::string>& strace_options);
  ~ShellTracer();
  ShellTracer(const ShellTracer&) = delete;
  ShellTracer& operator=(const ShellTracer&) = delete;

  bool attached() const { return attached_; }

 private:
  pid_t strace_ = -1;
  bool attached_ = false;
};

}  // namespace merivol::testing
