#pragma once

// A user account of the test's own, made with useradd and removed with userdel when the
// object goes: another user than root, to play the part of someone who can write a directory
// that root's run goes through. Only root can make one; unavailable() then says why.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace merivol::testing {

class TestUser {
 public:
  TestUser();
  ~TestUser();
  TestUser(const TestUser&) = delete;
  TestUser& operator=(const TestUser&) = delete;

  const std::string& unavailable() const { return unavailable_; }
  const std::string& name() const { return name_; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }

  // `path` and, for a directory, everything in it made this user's.
  void give(const std::filesystem::path& path) const;
  // `command` run as this user, with no other groups.
  ChildCommand as_this_user(ChildCommand command) const;
  // Runs a command as this user to its end; true when it exited with 0.
  bool run(const std::filesystem::path& program, std::vector<std::string> arguments,
           const std::filesystem::path& working_directory = "/") const;

 private:
  std::string name_;
  std::string unavailable_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace merivol::testing
