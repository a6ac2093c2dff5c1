// --help and --version, run as a user runs them: on a real terminal, under strace, and with
// standard output going nowhere. Every other argument list stays a command tail.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "process/usage.h"
#include "support/case_names.h"
#include "support/file_set.h"
#include "support/pty_terminal.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

// Two lists side by side: MERIVOL.CFG rotates A.DAT and B.DAT, a configuration file that
// is literally named "--help" rotates C.DAT and D.DAT.
struct TwoLists {
  TempDir dir;
  TwoLists() {
    dir.write("MERIVOL.CFG", "default list\r\nA.DAT\r\nB.DAT\r\n");
    dir.write("--help", "list named --help\r\nC.DAT\r\nD.DAT\r\n");
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT", "D.DAT"}) dir.write(name, name);
  }
};

FileSet after_rotating(FileSet files, const std::string& first, const std::string& second) {
  std::swap(files[first], files[second]);
  return files;
}

ChildCommand merivol_in(const TempDir& dir, std::vector<std::string> arguments,
                        const std::filesystem::path& stdout_file) {
  ChildCommand command;
  command.program = MERIVOL_BINARY;
  command.arguments = std::move(arguments);
  command.working_directory = dir.path();
  command.stdout_file = stdout_file;
  return command;
}

enum class Answer { kUsage, kVersion, kRun };
enum class Rotated { kNothing, kDefaultList, kListNamedHelp };

struct ArgumentCase {
  std::string name;
  std::vector<std::string> arguments;
  Answer answer;
  Rotated rotated;
  std::string error_line;  // row 8 of the screen after a run; empty when none
};

std::vector<ArgumentCase> argument_cases() {
  return {
      {"help", {"--help"}, Answer::kUsage, Rotated::kNothing, ""},
      {"version", {"--version"}, Answer::kVersion, Rotated::kNothing, ""},
      {"no_argument_runs_the_default_list", {}, Answer::kRun, Rotated::kDefaultList, ""},
      {"dot_slash_reads_a_file_named_help",
       {"./--help"},
       Answer::kRun,
       Rotated::kListNamedHelp,
       ""},
      {"leading_blank_makes_it_a_file_name",
       {" --help"},
       Answer::kRun,
       Rotated::kListNamedHelp,
       ""},
      {"help_with_more_arguments_is_a_tail",
       {"--help", "--version"},
       Answer::kRun,
       Rotated::kNothing,
       "Error 53 at pgm-ctr: 865"},
      {"trailing_blank_is_part_of_the_name",
       {"--version "},
       Answer::kRun,
       Rotated::kNothing,
       "Error 53 at pgm-ctr: 865"},
      {"other_case_is_a_file_name",
       {"--HELP"},
       Answer::kRun,
       Rotated::kNothing,
       "Error 53 at pgm-ctr: 865"},
      {"short_option_is_a_file_name",
       {"-h"},
       Answer::kRun,
       Rotated::kNothing,
       "Error 53 at pgm-ctr: 865"},
  };
}

class HelpVersionArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(HelpVersionArguments, AnswerOrRun) {
  const ArgumentCase& c = GetParam();
  TwoLists lists;
  TempDir output_dir;
  const auto stdout_file = output_dir / "stdout";
  const FileSet before = files_in(lists.dir);

  const TerminalRun run = run_in_terminal(merivol_in(lists.dir, c.arguments, stdout_file));

  ASSERT_TRUE(run.exit.exited) << describe(run.exit);
  EXPECT_EQ(run.exit.code, 0);
  const std::string printed = read_file(stdout_file);
  switch (c.answer) {
    case Answer::kUsage:
      EXPECT_EQ(printed, usage_text());
      EXPECT_EQ(run.raw_bytes, "") << "nothing is drawn on the terminal";
      break;
    case Answer::kVersion:
      EXPECT_EQ(printed, std::string("merivol ") + MERIVOL_VERSION + "\n");
      EXPECT_EQ(run.raw_bytes, "") << "nothing is drawn on the terminal";
      break;
    case Answer::kRun:
      EXPECT_EQ(printed, "");
      EXPECT_NE(run.screen.row_text(4).find("Files to Rotate:"), std::string::npos);
      EXPECT_EQ(run.screen.row_text(8), c.error_line);
      break;
  }
  switch (c.rotated) {
    case Rotated::kNothing:
      EXPECT_EQ(files_in(lists.dir), before);
      break;
    case Rotated::kDefaultList:
      EXPECT_EQ(files_in(lists.dir), after_rotating(before, "A.DAT", "B.DAT"));
      break;
    case Rotated::kListNamedHelp:
      EXPECT_EQ(files_in(lists.dir), after_rotating(before, "C.DAT", "D.DAT"));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Usage, HelpVersionArguments, ::testing::ValuesIn(argument_cases()),
                         case_name);

// Neither answer looks for a file of the working directory, changes a name or opens the
// terminal, and the only write goes to standard output. (A dynamically linked or sanitizer
// build reads its libraries: absolute paths, read only.)
std::string call_name(const std::string& line) { return line.substr(0, line.find('(')); }

// The path of an open call as strace shows it: the first quoted argument.
std::string opened_path(const std::string& line) {
  const auto first = line.find('"');
  const auto last = line.find('"', first + 1);
  return first == std::string::npos ? "" : line.substr(first + 1, last - first - 1);
}

std::string why_not_allowed(const std::string& line) {
  const std::string call = call_name(line);
  if (call.starts_with("write") || call == "pwrite64") {
    return line.starts_with("write(1, ") ? "" : "writes elsewhere than standard output";
  }
  if (call == "open" || call == "openat" || call == "openat2" || call == "creat") {
    const std::string path = opened_path(line);
    if (!path.starts_with("/")) return "opens a name of the working directory";
    if (path == "/dev/tty") return "opens the terminal";
    if (line.find("O_RDONLY") == std::string::npos || line.find("O_CREAT") != std::string::npos) {
      return "opens for writing";
    }
    return "";
  }
  for (const char* changing :
       {"rename", "unlink", "link", "mkdir", "rmdir", "symlink", "chmod", "truncate", "mknod"}) {
    if (call.starts_with(changing)) return "changes the file system";
  }
  return "";
}

TEST(HelpAndVersion, TouchNoFileOpenNoTerminalAndWriteOnlyToStandardOutput) {
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace cannot trace here";
  }
  for (const std::string argument : {"--help", "--version"}) {
    SCOPED_TRACE(argument);
    TwoLists lists;
    TempDir trace_dir;
    const auto trace = trace_dir / "trace";
    ChildCommand command;
    command.program = "/usr/bin/strace";
    command.arguments = {"-qq",          "-o",    trace.string(), "-e", "trace=%file,%desc",
                         MERIVOL_BINARY, argument};
    command.working_directory = lists.dir.path();
    command.stdout_file = trace_dir / "stdout";
    // The leak checker of a sanitizer build cannot run under ptrace.
    const char* asan_options = std::getenv("ASAN_OPTIONS");
    command.environment["ASAN_OPTIONS"] =
        std::string(asan_options != nullptr ? asan_options : "") + ":detect_leaks=0";
    const TerminalRun run = run_in_terminal(command);
    ASSERT_EQ(run.exit.code, 0) << describe(run.exit);
    EXPECT_EQ(run.raw_bytes, "");

    std::istringstream log(read_file(trace));
    int writes = 0;
    for (std::string line; std::getline(log, line);) {
      if (call_name(line) == "execve") continue;
      if (line.starts_with("write(")) ++writes;
      EXPECT_EQ(why_not_allowed(line), "") << line;
    }
    EXPECT_EQ(writes, 1) << "one write for the whole text";
  }
}

// Standard output that nobody reads still ends with exit status 0, as every run does.
int exit_status_with_stdout(int stdout_fd, const char* argument) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  const char* argv[] = {MERIVOL_BINARY, argument, nullptr};
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, MERIVOL_BINARY, &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(HelpAndVersion, ExitZeroWhenStandardOutputIsAClosedPipeOrFull) {
  for (const char* argument : {"--help", "--version"}) {
    SCOPED_TRACE(argument);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);  // no reader: the write fails with EPIPE and would raise SIGPIPE
    EXPECT_EQ(exit_status_with_stdout(ends[1], argument), 0);
    close(ends[1]);

    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(exit_status_with_stdout(full, argument), 0);
    close(full);
  }
}

// The usage text is read on a terminal: it fits 80 columns and one screen.
TEST(HelpAndVersion, UsageFitsOneScreenOfEightyColumns) {
  std::istringstream text{std::string(usage_text())};
  int lines = 0;
  for (std::string line; std::getline(text, line); ++lines) {
    EXPECT_LE(line.size(), 79u) << line;
  }
  EXPECT_LE(lines, 23);
  EXPECT_TRUE(usage_text().ends_with("\n"));
}

}  // namespace
}  // namespace merivol::testing
