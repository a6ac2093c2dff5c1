#pragma once

// Helpers of the fault tests: a set of listed files with the states the rename chain may
// leave it in, and the program run under strace, which injects errors and signals into
// chosen system calls.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/program_counters.h"
#include "support/file_set.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace merivol::testing {

inline constexpr std::string_view kTemporaryFile = "FILONE.TMP";
inline constexpr std::string_view kConfigFile = "MERIVOL.CFG";

// Listed files with distinct contents in a fresh directory in `parent`, listed by MERIVOL.CFG
// there. Names are relative to that directory and may lie in subdirectories of it.
class RotationSet {
 public:
  explicit RotationSet(int n) : RotationSet(slot_names(n)) {}
  explicit RotationSet(std::vector<std::string> names,
                       const std::filesystem::path& parent = std::filesystem::temp_directory_path())
      : dir_(parent), names_(std::move(names)) {
    std::string config = "files under test\r\n";
    for (std::size_t k = 1; k <= names_.size(); ++k) {
      const std::string& name = names_[k - 1];
      // Lengths differ too, so no two contents can be mistaken for each other.
      contents_.push_back("contents first named " + name + std::string(k, '#') + "\n");
      std::filesystem::create_directories((dir_ / name).parent_path());
      dir_.write(name, contents_.back());
      config += name + "\r\n";
    }
    dir_.write(kConfigFile, config);
    config_ = config;
  }

  // "slot 1.txt" to "slot N.txt".
  static std::vector<std::string> slot_names(int n) {
    std::vector<std::string> names;
    for (int k = 1; k <= n; ++k) names.push_back("slot " + std::to_string(k) + ".txt");
    return names;
  }

  int size() const { return static_cast<int>(names_.size()); }
  const TempDir& dir() const { return dir_; }
  const std::string& name(int k) const { return names_[static_cast<std::size_t>(k - 1)]; }
  const std::string& contents(int k) const { return contents_[static_cast<std::size_t>(k - 1)]; }

  // The whole directory when the first `steps` renames of the chain (0 to N+1) are done:
  // after step j <= N, FILONE.TMP holds file 1, names 1 to j-1 hold files 2 to j, name j is
  // free and the rest are unchanged; after step N+1 name k holds file k+1 and name N file 1.
  FileSet after_steps(int steps) const {
    const int n = size();
    FileSet files{{std::string(kConfigFile), config_}};
    if (steps == 0) {
      for (int k = 1; k <= n; ++k) files[name(k)] = contents(k);
    } else if (steps <= n) {
      files[std::string(kTemporaryFile)] = contents(1);
      for (int k = 1; k < steps; ++k) files[name(k)] = contents(k + 1);
      for (int k = steps + 1; k <= n; ++k) files[name(k)] = contents(k);
    } else {
      for (int k = 1; k < n; ++k) files[name(k)] = contents(k + 1);
      files[name(n)] = contents(1);
    }
    return files;
  }
  // Step `step` cut short between link and unlink, the way of a file system without the
  // no-replace rename: the moving file has its old and its new name.
  FileSet between_link_and_unlink(int step) const {
    FileSet files = after_steps(step - 1);
    for (const auto& [name, contents] : after_steps(step)) files.try_emplace(name, contents);
    return files;
  }
  // Whether the files are as some step of the chain (none to all) left them.
  bool as_some_step_left_them(const FileSet& files) const {
    for (int steps = 0; steps <= size() + 1; ++steps) {
      if (files == after_steps(steps)) return true;
    }
    return false;
  }
  FileSet untouched() const { return after_steps(0); }
  FileSet rotated() const { return after_steps(size() + 1); }
  // The untouched files rotated `turns` times.
  FileSet rotated_times(int turns) const {
    FileSet names = untouched();
    for (int turn = 0; turn < turns % size(); ++turn) {
      FileSet next = names;
      for (int k = 1; k <= size(); ++k) next[name(k)] = names[name(k % size() + 1)];
      names = next;
    }
    return names;
  }
  FileSet now() const { return files_under(dir_.path()); }

 private:
  TempDir dir_;
  std::vector<std::string> names_;
  std::vector<std::string> contents_;
  std::string config_;
};

// What the files but the list hold, whatever their names: a rotation changes no part of it.
inline std::multiset<std::string> contents_of(const FileSet& files) {
  std::multiset<std::string> contents;
  for (const auto& [name, data] : files) {
    if (name != kConfigFile) contents.insert(data);
  }
  return contents;
}

// One step of the chain of N renames: step 1 moves name 1 to FILONE.TMP, step N+1 moves
// FILONE.TMP to name N.
struct ChainStep {
  int n;
  int step;
};

inline std::vector<ChainStep> every_chain_step(std::vector<int> lengths = {2, 3, 4, 5, 6, 7, 8, 9,
                                                                           10}) {
  std::vector<ChainStep> steps;
  for (const int n : lengths) {
    for (int step = 1; step <= n + 1; ++step) steps.push_back({n, step});
  }
  return steps;
}

// "N10_Step3": step 3 of the chain of 10 files.
inline std::string step_name(const ChainStep& step) {
  std::string name = std::string("N") + std::to_string(step.n) + "_Step";
  name += std::to_string(step.step);
  return name;
}
inline std::string chain_step_name(const ::testing::TestParamInfo<ChainStep>& info) {
  return step_name(info.param);
}

inline void PrintTo(const ChainStep& step, std::ostream* out) {
  *out << "step " << step.step << " of the chain of " << step.n << " files";
}

// "Error 58 at pgm-ctr: 1746", as the error line shows it.
inline std::string error_line(int code, ProgramCounter pc) {
  return "Error " + std::to_string(code) + " at pgm-ctr: " + std::to_string(pc);
}
inline std::string rename_error_line(int code, const ChainStep& step) {
  return error_line(code, call_site::rename_step(step.n, step.step));
}

// The last line the program wrote to standard error: without a terminal that is the last
// row of its screen, the error line after a failure.
inline std::string last_line(const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  const std::size_t newline = rest.rfind('\n');
  return std::string(newline == std::string_view::npos ? rest : rest.substr(newline + 1));
}

inline bool holds(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// strace found on PATH; empty when it is not installed.
inline std::filesystem::path strace_program() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(0, colon)) / "strace";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
  }
  return {};
}

// The command that runs `program` in `dir` traced by strace with `strace_options` ("-e",
// "inject=renameat2:error=EACCES:when=2"); `trace_file` receives strace's record of the
// calls. strace ends as the program ended: with its exit code, or killed by the same signal.
inline ChildCommand program_under_strace(const std::filesystem::path& program, const TempDir& dir,
                                         std::vector<std::string> strace_options,
                                         std::vector<std::string> program_arguments = {},
                                         const std::filesystem::path& trace_file = "/dev/null") {
  // A program ended by SIGQUIT would leave a core file among the files under test.
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);

  ChildCommand command;
  command.program = strace_program();
  command.arguments = {"-f", "-qq", "-o", trace_file.string()};
  command.arguments.insert(command.arguments.end(), strace_options.begin(), strace_options.end());
  command.arguments.push_back("--");
  command.arguments.push_back(program.string());
  command.arguments.insert(command.arguments.end(), program_arguments.begin(),
                           program_arguments.end());
  command.working_directory = dir.path();
  return command;
}

// merivol itself under strace.
inline ChildCommand under_strace(const TempDir& dir, std::vector<std::string> strace_options,
                                 std::vector<std::string> program_arguments = {},
                                 const std::filesystem::path& trace_file = "/dev/null") {
  return program_under_strace(MERIVOL_BINARY, dir, std::move(strace_options),
                              std::move(program_arguments), trace_file);
}

// One strace fault: inject it into the `when`th call of `syscall`.
inline std::vector<std::string> inject(std::string_view syscall, std::string_view fault, int when) {
  return {"-e", "inject=" + std::string(syscall) + ":" + std::string(fault) +
                    ":when=" + std::to_string(when)};
}

// Runs every command with `run` (run_without_terminal, run_in_terminal), `at_once` of them
// at a time (all when 0); the results in the order of the commands.
template <typename Run>
auto run_together(const std::vector<ChildCommand>& commands, std::size_t at_once, Run run) {
  std::vector<decltype(run(commands.front()))> runs(commands.size());
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i = next++; i < commands.size(); i = next++) runs[i] = run(commands[i]);
  };
  const std::size_t workers = at_once == 0 ? commands.size() : std::min(at_once, commands.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < workers; ++i) threads.emplace_back(worker);
  for (std::thread& thread : threads) thread.join();
  return runs;
}

inline std::vector<ProgramRun> run_together(const std::vector<ChildCommand>& commands,
                                            std::size_t at_once = 0) {
  return run_together(commands, at_once, run_without_terminal);
}

// Enough children at a time to keep every processor busy while most of them wait on strace.
inline std::size_t busy_machine() { return 2 * std::max(1u, std::thread::hardware_concurrency()); }

inline bool killed_by(const ProgramRun& run, int signal_number) {
  return !run.exit.timed_out && !run.exit.exited && run.exit.signal == signal_number;
}
inline bool exited_normally(const ProgramRun& run) {
  return !run.exit.timed_out && run.exit.exited && run.exit.code == 0;
}

// How one run without a terminal ended, as the last line of its plain-text screen shows it.
inline std::string ending_of(const ProgramRun& run) {
  if (!exited_normally(run)) return describe(run.exit);
  const std::string line = last_line(run.standard_error);
  if (line.starts_with("Error ")) return line;
  if (holds(run.standard_error, "Successful")) return "Successful";
  return "neither Successful nor an error line, but: " + line;
}

// The calls of the allocator and the loader come by the hundred under a sanitizer and
// stand for no moment that the others miss. A signal on entry to exit_group is lost with
// the process, and one on entry to the execve that starts the program is lost by strace.
inline bool worth_a_signal(const std::string& syscall) {
  static const std::set<std::string> skipped = {"mmap",    "munmap", "mprotect",   "mremap",
                                                "madvise", "brk",    "exit_group", "execve"};
  return !skipped.contains(syscall);
}

// How often each system call stands in strace's record `trace` of a run.
inline std::map<std::string, int> calls_in_trace(const std::filesystem::path& trace) {
  std::map<std::string, int> counts;
  std::istringstream lines(read_file(trace));
  for (std::string line; std::getline(lines, line);) {
    // "1234  openat(AT_FDCWD, ...) = 3"; signals, exits and resumed calls are skipped.
    std::istringstream fields(line);
    std::string pid;
    std::string call;
    fields >> pid >> call;
    const std::size_t paren = call.find('(');
    if (paren == std::string::npos || paren == 0 ||
        !std::isalpha(static_cast<unsigned char>(call[0])))
      continue;
    ++counts[call.substr(0, paren)];
  }
  return counts;
}

// How often a normal run makes each system call, from strace's record of one run;
// `run_once` runs the command to its end (run_without_terminal, run_in_terminal).
template <typename Run>
std::map<std::string, int> census_of_calls(Run run_once) {
  const RotationSet files(3);
  const TempDir record;
  const auto trace = record / "calls";
  run_once(under_strace(files.dir(), {}, {}, trace));
  return calls_in_trace(trace);
}

// Everything a run said and how it ended, for a failure message.
inline std::string everything(const ProgramRun& run) {
  return describe(run.exit) + "\n--- standard output:\n" + run.standard_output +
         "--- standard error:\n" + run.standard_error;
}

// Makes the files of `dir` exactly `files`: a second set in the same state as the first.
inline void put_files(const TempDir& dir, const FileSet& files) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::filesystem::remove(entry.path());
  }
  write_files(dir, files);
}

struct Moment {
  std::string syscall;
  int when;
};

inline std::vector<Moment> every_moment(const std::map<std::string, int>& census) {
  std::vector<Moment> moments;
  for (const auto& [syscall, count] : census) {
    if (!worth_a_signal(syscall)) continue;
    for (int when = 1; when <= count; ++when) moments.push_back({syscall, when});
  }
  return moments;
}

// Every fault test needs strace, and ptrace allowed where the tests run.
class StraceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_FALSE(strace_program().empty()) << "strace is not installed (tests/debian-packages)";
  }
};

template <typename Param>
class StraceTestWithParam : public StraceTest, public ::testing::WithParamInterface<Param> {};

}  // namespace merivol::testing
