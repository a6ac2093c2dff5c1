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
//
// The host's lock is this machine's own, and a FUSE mount's directory is another object than
// the directory it shows. Where a directory can be reached through another view too (a share
// of sshfs, smbnetfs or rclone, from another mount or machine; a directory bindfs or another
// FUSE driver shows, from the kernel's own mount of it), a directory made in it with mkdir,
// the one create that the servers measured make exclusive, keeps out the workers of every
// view: the share lock, kShareLockName in each such directory, made after the host's lock and
// removed before it goes. merivol makes it there, where its steps take more than one call;
// merivol-recover, which removes names, makes it in every directory, so that it never removes a
// name a run through another view is at work on.
namespace merivol {

// Longer than any name a rename accepts (127 bytes), so that no listed name is ever it, in
// any case; made of characters every file system takes; and it says what it is to a user
// who finds it.
inline constexpr std::string_view kShareLockName =
    ".merivol-share-lock--merivol-or-merivol-recover-is-at-work-on-the-names-of-this-"
    "directory--if-none-is-run-merivol-recover--clear-share-lock";

// What hold does with a share lock that is there already: refuse, as for a held set, or, for
// merivol-recover once the user has made sure that no other worker is at it, clear it.
enum class LeftShareLocks { kRefuse, kClear };

// Where hold makes a share lock: in the directories other views may reach (merivol), or in
// every one (merivol-recover).
enum class ShareLocks { kWhereOtherViewsReach, kEverywhere };

// What the renames of a run learned of the file system of a held directory, so that its later
// steps go straight to the way that holds there (files/renaming.h).
struct LearnedWays {
  bool no_replace_refused = false;  // it has no rename that never replaces
  bool links_refused = false;       // and no links, or none it can vouch for: steps claim
};

class SetDirectories {
 public:
  explicit SetDirectories(ShareLocks where = ShareLocks::kWhereOtherViewsReach) : where_(where) {}
  ~SetDirectories();
  SetDirectories(const SetDirectories&) = delete;
  SetDirectories& operator=(const SetDirectories&) = delete;

  // Opens and locks the directory of each name, each distinct directory once, the first name's
  // first. A directory that is missing or may not be read is passed over: a rename there fails
  // or goes on by itself. Raises "write protection or locking" when another process holds one
  // of them, releasing what it took; any other failure to open one is raised with its code.
  // Then makes the share lock in each of them that needs one; a share lock there already is
  // refused the same way (share_lock_in_the_way() names it), or, with kClear, removed and made
  // anew. Where a share lock cannot be made, the set is held without it.
  void hold(std::span<const std::string_view> names, LeftShareLocks left = LeftShareLocks::kRefuse);

  // The share lock that made the last hold refuse, as a path from the current directory;
  // empty when none did.
  const std::string& share_lock_in_the_way() const { return share_lock_in_the_way_; }
  // The share locks the last hold found and cleared, as paths from the current directory.
  const std::vector<std::string>& share_locks_cleared() const { return share_locks_cleared_; }

  // What the renames learned so far of the directory that holds `name`; nothing for one that
  // is not held.
  LearnedWays learned_in_directory_of(std::string_view name) const;
  void learn_in_directory_of(std::string_view name, LearnedWays ways);

  // Whether the directory that holds `name` is locked by this process.
  bool holds_directory_of(std::string_view name) const;

  // Writes every distinct directory that holds one of `names` to the disk, each once, so that
  // the renames that gave or took those names are kept through a power loss; a held one
  // through the descriptor it is held by. A directory the process may not read, or a file
  // system that cannot flush a directory, is passed over: nothing more can be done there. A
  // host whose renames are written through flushes nothing.
  void flush(std::span<const std::string_view> names);

  // Removes the share locks this process made, then lets go of every directory, and with them
  // the host's lock.
  void release() noexcept;

 private:
  struct Held {
    std::string spelling;  // the directory as the names spell it: ".", "sub", "/data"
    HostFile directory;    // open, or no handle when it could not be opened
    HostFile lock;         // the host's lock object, where it is not the directory itself
    bool locked = false;
    bool alias = false;         // another spelling of a directory held before it, by its handle
    bool share_locked = false;  // this process made the share lock in it
    LearnedWays ways;
  };

  // The held directory that `spelling` names, or nothing.
  const Held* held(std::string_view spelling) const;
  Held* held(std::string_view spelling) {
    return const_cast<Held*>(static_cast<const SetDirectories*>(this)->held(spelling));
  }
  // The share lock of each held directory that needs one (set_directories-posix.cpp).
  void make_share_locks(LeftShareLocks left);

  std::vector<Held> held_;
  ShareLocks where_;
  std::string share_lock_in_the_way_;
  std::vector<std::string> share_locks_cleared_;
};

}  // namespace merivol
