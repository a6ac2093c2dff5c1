#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/host_files.h"

// The directories that hold the names of one set: FILONE.TMP's (the current directory) and
// those of the listed names, each opened once for as long as the set is worked on. Each host
// has its own implementation beside this header (set_directories-posix.cpp,
// set_directories-win32.cpp).
//
// While they are held, one process at a time works on the set: merivol through its chain of
// renames, merivol-recover while it reads and puts right the names. The lock is advisory and
// only these two programs ask for it. A rename way that takes more than one call (a claim of
// the new name, then a rename over it) is only safe under it: no other run can then move a
// name of the set between the two.
namespace merivol {

class SetDirectories {
 public:
  SetDirectories() = default;
  ~SetDirectories();
  SetDirectories(const SetDirectories&) = delete;
  SetDirectories& operator=(const SetDirectories&) = delete;

  // Opens and locks the directory of each name, each distinct directory once, the first name's
  // first. A directory that is missing or may not be read is passed over: a rename there fails
  // or goes on by itself. Raises "write protection or locking" when another process holds one
  // of them, releasing what it took; any other failure to open one is raised with its code.
  void hold(std::span<const std::string_view> names);

  // Whether the directory that holds `name` is locked by this process.
  bool holds_directory_of(std::string_view name) const;

  // Writes every distinct directory that holds one of `names` to the disk, each once, so that
  // the renames that gave or took those names are kept through a power loss; a held one
  // through the descriptor it is held by. A directory the process may not read, or a file
  // system that cannot flush a directory, is passed over: nothing more can be done there. A
  // host whose renames are written through flushes nothing.
  void flush(std::span<const std::string_view> names);

  // Lets go of every directory, and with them the lock.
  void release() noexcept;

 private:
  struct Held {
    std::string spelling;  // the directory as the names spell it: ".", "sub", "/data"
    HostFile directory;    // open, or no handle when it could not be opened
    HostFile lock;         // the host's lock object, where it is not the directory itself
    bool locked = false;
    bool alias = false;  // another spelling of a directory held before it, by its handle
  };

  // The held directory that `spelling` names, or nothing.
  const Held* held(std::string_view spelling) const;

  std::vector<Held> held_;
};

}  // namespace merivol
