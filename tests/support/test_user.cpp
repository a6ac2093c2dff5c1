/*
 * Makes a short-lived system account and runs commands as that user through setpriv. The
 * constructor does not throw when a step fails but notes the reason in unavailable_, so callers
 * must look there first: until the lookup has succeeded uid_ and gid_ are 0, which means root. A
 * name_ that is not empty tells the destructor that there is an account to remove.
 */
#include "support/test_user.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>

#include "support/run_program.h"

namespace merivol::testing {
namespace {

const std::filesystem::path kUseradd = "/usr/sbin/useradd";
const std::filesystem::path kUserdel = "/usr/sbin/userdel";
const std::filesystem::path kSetpriv = "/usr/bin/setpriv";

bool run_tool(const std::filesystem::path& program, std::vector<std::string> arguments) {
  ChildCommand command;
  command.program = program;
  command.arguments = std::move(arguments);
  const ProgramRun run = run_without_terminal(command);
  return run.exit.exited && run.exit.code == 0;
}

// Unique among the tests that run at once: the process and a count in it.
std::string fresh_name() {
  // Process 4321 makes mrvl-t4321-0, then mrvl-t4321-1.
  static std::atomic<int> made{0};
  return "mrvl-t" + std::to_string(::getpid()) + "-" + std::to_string(made++);
}

}  // namespace

TestUser::TestUser() {
  if (::geteuid() != 0) {
    unavailable_ = "only root can make a user of the test's own";
    return;
  }
  for (const auto& tool : {kUseradd, kUserdel, kSetpriv}) {
    if (::access(tool.c_str(), X_OK) != 0) {
      unavailable_ = tool.string() + " is missing";
      return;
    }
  }
  const std::string name = fresh_name();
  if (!run_tool(kUseradd, {"--system", "--no-create-home", "--user-group", "--shell",
                           "/usr/sbin/nologin", name})) {
    unavailable_ = "useradd " + name + " failed";
    return;
  }
  // Set before the lookup, so that the destructor removes the account even when getpwnam does not
  // find it.
  name_ = name;
  const passwd* entry = ::getpwnam(name_.c_str());
  if (entry == nullptr) {
    unavailable_ = "the new user " + name_ + " cannot be looked up";
    return;
  }
  uid_ = entry->pw_uid;
  gid_ = entry->pw_gid;
}

TestUser::~TestUser() {
  if (!name_.empty()) run_tool(kUserdel, {name_});
}

// lchown changes a symbolic link itself, and the iterator does not enter linked directories, so
// what a link points to outside `path` keeps its owner.
void TestUser::give(const std::filesystem::path& path) const {
  ::lchown(path.c_str(), uid_, gid_);
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(path))) return;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    ::lchown(entry.path().c_str(), uid_, gid_);
  }
}

// "--" ends setpriv's own options, so the program's arguments are not taken for them. With uid and
// gid 998, `cat f` becomes `setpriv --reuid=998 --regid=998 --clear-groups -- cat f`. The other
// fields of `command` stay as they were.
ChildCommand TestUser::as_this_user(ChildCommand command) const {
  std::vector<std::string> arguments = {"--reuid=" + std::to_string(uid_),
                                        "--regid=" + std::to_string(gid_), "--clear-groups", "--",
                                        command.program.string()};
  arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
  command.program = kSetpriv;
  command.arguments = std::move(arguments);
  return command;
}

bool TestUser::run(const std::filesystem::path& program, std::vector<std::string> arguments,
                   const std::filesystem::path& working_directory) const {
  ChildCommand command;
  command.program = program;
  command.arguments = std::move(arguments);
  command.working_directory = working_directory;
  const ProgramRun run = run_without_terminal(as_this_user(command));
  return run.exit.exited && run.exit.code == 0;
}

}  // namespace merivol::testing
