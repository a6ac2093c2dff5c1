// The usual causes that the error tables of docs/errors.md and the manual page give, each made for
// real (files, sockets, a device node, another user, a read error injected by strace) and run
// through the program: the error line a user sees, and that nothing was renamed.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fault/fault_injection.h"
#include "support/case_names.h"
#include "support/merivol_command.h"

namespace merivol::testing {
namespace {

namespace fs = std::filesystem;

enum class RunAs { kThisUser, kNobody };

struct ErrorCause {
  std::string name;
  // Makes the files; returns why the cause cannot be made here, or nothing.
  std::function<std::string(const TempDir&)> make;
  std::vector<std::string> arguments;
  RunAs run_as = RunAs::kThisUser;
  std::vector<std::string> strace_options;  // a fault injected by strace, when given
  std::string error_line;
};

std::string socket_at(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return "no Unix socket";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);  // the socket's name stays in the directory
  return bound ? "" : "cannot bind a Unix socket in the temporary directory";
}

std::string only_as_root() { return ::geteuid() == 0 ? "" : "needs root to make the files"; }

// A list of two in `dir` whose files, the list and the directory belong to root, and that
// `nobody` can read; `directory_mode` says what others may do in the directory.
std::string roots_files(const TempDir& dir, mode_t directory_mode, mode_t file_mode) {
  if (const std::string reason = only_as_root(); !reason.empty()) return reason;
  dir.write("MERIVOL.CFG", "list\r\nA\r\nB\r\n");
  dir.write("A", "a");
  dir.write("B", "b");
  for (const char* name : {"MERIVOL.CFG", "A", "B"}) ::chmod((dir / name).c_str(), file_mode);
  ::chmod(dir.path().c_str(), directory_mode);
  return "";
}

// A configuration file whose first line is `length` bytes, then two names: which 128-byte
// block holds which line follows from it.
std::string first_line_of(const TempDir& dir, std::size_t length) {
  dir.write("MERIVOL.CFG", std::string(length, 'x') + "\r\nA\r\nB\r\n");
  dir.write("A", "a");
  dir.write("B", "b");
  return "";
}

// A run that stops when `missing` of the list A, B, C is not there, as the run before.
std::string after_a_run_without(const TempDir& dir, const std::string& missing) {
  dir.write("MERIVOL.CFG", "list\r\nA\r\nB\r\nC\r\n");
  for (const std::string name : {"A", "B", "C"}) {
    if (name != missing) dir.write(name, name);
  }
  const ProgramRun first = run_without_terminal(merivol_command(dir));
  return holds(first.standard_error, "Error 53 at pgm-ctr: ") ? "" : "the first run did not fail";
}

// An I/O error on the `when`th read of the configuration file (other reads, the loader's under
// a sanitizer, are not counted).
std::vector<std::string> read_error_at(int when) {
  std::vector<std::string> options = {"-P", "MERIVOL.CFG"};
  for (const std::string& option : inject("read", "error=EIO", when)) options.push_back(option);
  return options;
}

std::vector<ErrorCause> error_causes() {
  return {
      {"EmptyFirstName",
       [](const TempDir& dir) {
         dir.write("MERIVOL.CFG", "list\r\n\r\nB\r\nC\r\n");
         dir.write("B", "b");
         dir.write("C", "c");
         return std::string();
       },
       {},
       RunAs::kThisUser,
       {},
       "Error 53 at pgm-ctr: 1726"},
      {"ListedNameInMissingDir",
       [](const TempDir& dir) {
         dir.write("MERIVOL.CFG", "list\r\nnowhere/A\r\nB\r\n");
         dir.write("B", "b");
         return std::string();
       },
       {},
       RunAs::kThisUser,
       {},
       "Error 53 at pgm-ctr: 1626"},
      {"ConfigInMissingDir",
       [](const TempDir&) { return std::string(); },
       {"nowhere/list.cfg"},
       RunAs::kThisUser,
       {},
       "Error 76 at pgm-ctr: 865"},
      {"ConfigIsASocket",
       [](const TempDir& dir) { return socket_at(dir / "list.sock"); },
       {"list.sock"},
       RunAs::kThisUser,
       {},
       "Error 54 at pgm-ctr: 865"},
      {"DefaultIsAFifo",
       [](const TempDir& dir) {
         return ::mkfifo((dir / "MERIVOL.CFG").c_str(), 0644) == 0 ? "" : "no FIFO";
       },
       {},
       RunAs::kThisUser,
       {},
       "Error 54 at pgm-ctr: 777"},
      {"DefaultIsASocket",
       [](const TempDir& dir) { return socket_at(dir / "MERIVOL.CFG"); },
       {},
       RunAs::kThisUser,
       {},
       "Error 54 at pgm-ctr: 777"},
      {"ConfigIsADriverlessDevice",
       [](const TempDir& dir) -> std::string {
         if (const std::string reason = only_as_root(); !reason.empty()) return reason;
         // Major 240 is set aside for local use: no driver answers it on a stock kernel.
         const fs::path node = dir / "device";
         if (::mknod(node.c_str(), S_IFCHR | 0644, makedev(240, 7)) != 0) return "mknod failed";
         const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);
         const int error_number = errno;
         if (fd >= 0) ::close(fd);
         return fd < 0 && (error_number == ENXIO || error_number == ENODEV)
                    ? ""
                    : "a driver answers char device 240:7, or devices are off here";
       },
       {"device"},
       RunAs::kThisUser,
       {},
       "Error 68 at pgm-ctr: 865"},
      {"RenameInUnwritableDir",
       [](const TempDir& dir) { return roots_files(dir, 0755, 0644); },
       {},
       RunAs::kNobody,
       {},
       "Error 58 at pgm-ctr: 1626"},
      {"OtherUsersFileInStickyDir",
       [](const TempDir& dir) { return roots_files(dir, 01777, 0666); },
       {},
       RunAs::kNobody,
       {},
       "Error 58 at pgm-ctr: 1626"},
      {"ConfigNotReadable",
       [](const TempDir& dir) { return roots_files(dir, 0755, 0600); },
       {"MERIVOL.CFG"},
       RunAs::kNobody,
       {},
       "Error 75 at pgm-ctr: 865"},
      {"DefaultNotReadable",
       [](const TempDir& dir) { return roots_files(dir, 0755, 0600); },
       {},
       RunAs::kNobody,
       {},
       "Error 75 at pgm-ctr: 777"},
      // Opening the file reads its first block, whatever line a failure there spoils.
      {"ReadErrorInFirstBlock",
       [](const TempDir& dir) { return first_line_of(dir, 10); },
       {},
       RunAs::kThisUser,
       read_error_at(1),
       "Error 72 at pgm-ctr: 865"},
      // 126 bytes and CR LF fill the first block: looking for line 2 reads the second.
      {"ReadErrorWhereALineBegins",
       [](const TempDir& dir) { return first_line_of(dir, 126); },
       {},
       RunAs::kThisUser,
       read_error_at(2),
       "Error 72 at pgm-ctr: 937"},
      {"ReadErrorALineRunsInto",
       [](const TempDir& dir) { return first_line_of(dir, 200); },
       {},
       RunAs::kThisUser,
       read_error_at(2),
       "Error 72 at pgm-ctr: 888"},
      // The run before stopped at step 2: A, the first name, is the free one.
      {"NextRunAfterStep2Failed",
       [](const TempDir& dir) { return after_a_run_without(dir, "B"); },
       {},
       RunAs::kThisUser,
       {},
       "Error 53 at pgm-ctr: 1726"},
      // The run before stopped at step 3: A holds a file again and FILONE.TMP is taken.
      {"NextRunAfterStep3Failed",
       [](const TempDir& dir) { return after_a_run_without(dir, "C"); },
       {},
       RunAs::kThisUser,
       {},
       "Error 58 at pgm-ctr: 1726"},
  };
}

ChildCommand command_for(const ErrorCause& c, const TempDir& dir) {
  if (!c.strace_options.empty()) return under_strace(dir, c.strace_options, c.arguments);
  ChildCommand command = merivol_command(dir, c.arguments);
  if (c.run_as == RunAs::kNobody) {
    command.program = "/usr/bin/setpriv";
    command.arguments = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", MERIVOL_BINARY};
    command.arguments.insert(command.arguments.end(), c.arguments.begin(), c.arguments.end());
  }
  return command;
}

class ErrorCauses : public ::testing::TestWithParam<ErrorCause> {};

TEST_P(ErrorCauses, GiveTheirErrorLine) {
  const ErrorCause& c = GetParam();
  if (!c.strace_options.empty() && strace_program().empty()) GTEST_SKIP() << "no strace";
  if (c.run_as == RunAs::kNobody && ::access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "no setpriv (util-linux)";
  }
  TempDir dir;
  if (const std::string reason = c.make(dir); !reason.empty()) GTEST_SKIP() << reason;
  const FileSet before = files_in(dir);

  const ProgramRun run = run_without_terminal(command_for(c, dir));

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << "\n" << run.standard_error;
  EXPECT_EQ(last_line(run.standard_error), c.error_line) << run.standard_error;
  EXPECT_EQ(files_in(dir), before);
  ::chmod(dir.path().c_str(), 0700);  // so that the directory can be removed
}

INSTANTIATE_TEST_SUITE_P(Causes, ErrorCauses, ::testing::ValuesIn(error_causes()), case_name);

}  // namespace
}  // namespace merivol::testing
