#include "files/renaming.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/checked_paths-posix.h"
#include "files/errno_codes-posix.h"
#include "files/rename_failure.h"
#include "files/retry-posix.h"
#include "files/set_directories.h"
#include "files/system_calls-posix.h"

// Three ways to rename without replacing, tried in order, each only where the one before it
// is not to be had:
// 1. the system's own rename without replacing: one call, atomic (on Linux renameat2 with
//    RENAME_NOREPLACE: ext4, xfs, btrfs, tmpfs, overlayfs).
// 2. link the new name, then unlink the old one (ntfs-3g, bindfs): a link never takes a name
//    in use. Only when both names are seen to hold one file afterwards, which a file system
//    whose inode numbers tell nothing (sshfs) never shows.
// 3. claim the new name with mknod (an empty file of mode 000), then rename over that claim
//    (FAT, exFAT, SMB, sshfs, rclone through FUSE): the create never takes a name in use, and
//    the rename replaces only the empty file this process has just made. Another run that moved
//    names of the set between the two could have its file replaced, so this way is only taken under
//    the set's lock (files/set_directories.h).
// What a step learns of the ways a directory's file system refuses is kept with the held
// directory, so that its later steps go straight to the way that holds: on a share every call
// is a round trip. Every call names its entries relative to a directory
// (checked_paths-posix.h): for root, the directories its walk checked, for anyone else the
// current directory.
namespace merivol {
namespace {

// ENOENT does not say which name is missing. The existing name was found just after the
// rename failed, so it is a missing directory of the new name, or else another process
// moved the existing name meanwhile: "path not found" only when that directory is missing.
ErrorCode rename_failure_code(int error_number, const EntryAt& new_name) {
  if (error_number == ENOENT) {
    return code_for_name_failure(error_number, new_name.name, new_name.directory);
  }
  return as_rename_failure(code_for_errno(error_number));
}

[[noreturn]] void raise_rename_failure(int error_number, const EntryAt& new_name) {
  raise(rename_failure_code(error_number, new_name), error_number);
}

// How a file system says that it has no such call: no rename without replacing, no hard
// links. EPERM is also what link() gives for a file of another user under
// fs.protected_hardlinks: a claim does not need to own the file.
bool refuses_no_replace(int error_number) {
  return error_number == EINVAL || error_number == ENOSYS || error_number == EOPNOTSUPP;
}
bool has_no_links(int error_number) {
  return error_number == EPERM || error_number == ENOSYS || error_number == EOPNOTSUPP ||
         error_number == EMLINK;
}

int look_up(const EntryAt& name, struct stat& status) {
  return retry_on_interrupt([&] {
    return system_calls().fstatat(name.directory, name.name.c_str(), &status, AT_SYMLINK_NOFOLLOW);
  });
}

// What the file system shows under a name now, past what this machine's caches remember: for
// a name about to be removed or renamed over, which another mount of a share may have changed.
int look_fresh(const EntryAt& name, struct stat& status) {
  return retry_on_interrupt([&] {
    return system_calls().fresh_status(name.directory, name.name.c_str(), &status,
                                       AT_SYMLINK_NOFOLLOW);
  });
}

int remove(const EntryAt& name) {
  return system_calls().unlinkat(name.directory, name.name.c_str(), 0);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` names the file `file` was taken from: the same device and inode.
bool names_file(const EntryAt& name, const struct stat& file) {
  struct stat status {};
  return look_up(name, status) == 0 && same_file(status, file);
}

// A step that went straight to a way learned before has not looked at the existing name: a
// refusal then says "file not found" for a missing one, and "new name in use" for a directory,
// which no way moves, before anything else.
void refuse_missing_or_directory(const EntryAt& existing, int error_number) {
  struct stat status {};
  if (look_up(existing, status) != 0) raise(ErrorCode::kFileNotFound, errno);
  if (S_ISDIR(status.st_mode)) raise(ErrorCode::kNewNameInUse, error_number);
}

enum class LinkWay { kMoved, kNotToBeHad, kMaybeNotHere };

// Way 2. A second link cannot take a name that is in use, so link then unlink moves a file
// without ever replacing one. The existing name goes only once both names are seen to hold
// one file, the existing one looked at freshly right before. When they are not, the new name
// is this call's own link: it is taken back and the step goes on by a claim. (The one
// exception: the existing name has gone meanwhile, so the new one may be all its file has
// left; that is kept, and the step fails.) A link refused with EIO is rclone's "no links
// here", or a failing device: the claim that follows decides (move_over_claim).
LinkWay move_by_link(const EntryAt& existing, const EntryAt& new_name, bool existing_checked) {
  if (system_calls().linkat(existing.directory, existing.name.c_str(), new_name.directory,
                            new_name.name.c_str(), 0) != 0) {
    const int error_number = errno;
    if (!existing_checked) refuse_missing_or_directory(existing, error_number);
    if (has_no_links(error_number)) return LinkWay::kNotToBeHad;
    if (error_number == EIO) return LinkWay::kMaybeNotHere;
    raise_rename_failure(error_number, new_name);
  }
  struct stat linked {};
  struct stat source {};
  const bool new_name_holds_a_file = look_up(new_name, linked) == 0;
  if (look_fresh(existing, source) != 0) {
    const int error_number = errno;
    if (new_name_holds_a_file && linked.st_nlink > 1) remove(new_name);
    raise(ErrorCode::kFileNotFound, error_number);
  }
  if (!new_name_holds_a_file || !same_file(linked, source)) {
    if (new_name_holds_a_file) remove(new_name);
    return LinkWay::kNotToBeHad;
  }
  if (remove(existing) != 0) {
    const int error_number = errno;
    if (names_file(existing, linked)) remove(new_name);
    raise_rename_failure(error_number, new_name);
  }
  return LinkWay::kMoved;
}

// The claim of way 3 could not be made: the name is in use, or the file system has no
// exclusive create either, which no other code describes as truly as "internal failure".
[[noreturn]] void raise_claim_failure(int error_number, const EntryAt& new_name) {
  if (error_number == EINVAL || error_number == ENOSYS || error_number == EOPNOTSUPP) {
    raise(ErrorCode::kInternalFailure, error_number);
  }
  raise_rename_failure(error_number, new_name);
}

// Whether the new name is, as the file system shows it now, still what a claim is: an empty
// regular file. Another mount of a share may have replaced or written it.
bool still_a_claim(const EntryAt& new_name) {
  struct stat claim {};
  return look_fresh(new_name, claim) == 0 && S_ISREG(claim.st_mode) && claim.st_size == 0;
}

// The claim goes again only while it is still the empty file that was made.
void take_back_claim(const EntryAt& new_name) {
  if (still_a_claim(new_name)) retry_while_busy([&] { return remove(new_name); });
}

// The claim of way 3: an empty file with no permissions, made by mknod, which opens nothing.
// A FUSE file system gets the release of an open file only some time after its close; a
// rename over a file that is still open there moves it aside as .fuse_hidden... (libfuse),
// or is refused as busy (SMB), instead of replacing it. Where mknod is not to be had, the
// claim is made by an exclusive create and closed at once.
int make_claim(const EntryAt& new_name) {
  const SystemCalls& calls = system_calls();
  if (calls.mknodat(new_name.directory, new_name.name.c_str(), S_IFREG, 0) == 0) return 0;
  if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
  // Not repeated on EINTR: an interrupted create may have made the file already.
  const int claim =
      calls.openat(new_name.directory, new_name.name.c_str(),
                   O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0);
  if (claim < 0) return -1;
  calls.close(claim);
  return 0;
}

// One step by way 3. `link_error` is the EIO a link was refused with, 0 for none: where the
// claim cannot be made either, that error stands.
struct ClaimStep {
  std::string_view existing_name;
  const EntryAt& existing;
  std::string_view new_name_as_given;
  const EntryAt& new_name;
  bool existing_checked;
  int link_error;
};

// Way 3. The claim has no permissions, so that no other user's program writes into it before
// the rename replaces it; it is looked at again right before the rename over it.
void move_over_claim(const ClaimStep& step, const SetDirectories& set) {
  if (!set.holds_directory_of(step.existing_name) ||
      !set.holds_directory_of(step.new_name_as_given)) {
    if (step.link_error != 0) raise_rename_failure(step.link_error, step.new_name);
    raise(ErrorCode::kWriteProtected);
  }
  if (make_claim(step.new_name) != 0) {
    const int error_number = errno;
    if (!step.existing_checked) refuse_missing_or_directory(step.existing, error_number);
    if (step.link_error != 0) raise_rename_failure(step.link_error, step.new_name);
    raise_claim_failure(error_number, step.new_name);
  }
  // No longer the claim this process made: another worker has the name, and it stays theirs.
  if (!still_a_claim(step.new_name)) raise(ErrorCode::kNewNameInUse, EEXIST);
  if (retry_while_busy([&] {
        return system_calls().renameat(step.existing.directory, step.existing.name.c_str(),
                                       step.new_name.directory, step.new_name.name.c_str());
      }) == 0) {
    return;
  }
  const int error_number = errno;
  take_back_claim(step.new_name);
  if (!step.existing_checked) refuse_missing_or_directory(step.existing, error_number);
  raise_rename_failure(error_number, step.new_name);
}

}  // namespace

void rename_without_replacing(std::string_view existing_name, std::string_view new_name_as_given,
                              SetDirectories& set) {
  const EntryAt existing = entry_at(existing_name);
  const EntryAt new_name = entry_at(new_name_as_given);
  LearnedWays ways = set.learned_in_directory_of(new_name_as_given);
  bool existing_checked = false;
  if (!ways.no_replace_refused) {
    if (system_calls().rename_no_replace(existing.directory, existing.name.c_str(),
                                         new_name.directory, new_name.name.c_str()) == 0) {
      return;
    }
    const int error_number = errno;
    // The existing name is looked up only after a failure: a rename that works needs one call.
    struct stat status {};
    if (look_up(existing, status) != 0) raise(ErrorCode::kFileNotFound, errno);
    if (!refuses_no_replace(error_number)) raise_rename_failure(error_number, new_name);
    // A directory cannot be linked, and a plain rename could replace an empty directory.
    if (S_ISDIR(status.st_mode)) raise(ErrorCode::kNewNameInUse, error_number);
    existing_checked = true;
    ways.no_replace_refused = true;
    set.learn_in_directory_of(new_name_as_given, ways);
  }
  int link_error = 0;
  if (!ways.links_refused) {
    switch (move_by_link(existing, new_name, existing_checked)) {
      case LinkWay::kMoved:
        return;
      case LinkWay::kNotToBeHad:
        ways.links_refused = true;
        set.learn_in_directory_of(new_name_as_given, ways);
        break;
      case LinkWay::kMaybeNotHere:
        link_error = EIO;
        break;
    }
    existing_checked = true;  // a link that was refused or taken back looked at it
  }
  move_over_claim(
      {existing_name, existing, new_name_as_given, new_name, existing_checked, link_error}, set);
  // The claim worked where the link was refused with EIO: links are not to be had here.
  if (link_error != 0) {
    ways.links_refused = true;
    set.learn_in_directory_of(new_name_as_given, ways);
  }
}

}  // namespace merivol
