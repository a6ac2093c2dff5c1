#pragma once

#include <span>
#include <string_view>

// Run as root, the program renames and opens what names in a file say, with root's power over
// every user's files. A directory on the way that another user can change (owned by them, or
// writable by them, or a symbolic link of theirs) lets them swap what a name reaches, and a
// name that is free where they may create entries lets them fill it: root's files renamed,
// moved into their directory, or removed, or root's names given their files. So root refuses,
// before it changes anything, any name that another user could steer, and acts only through
// the directories it checked. For any other user nothing is checked: what they can change,
// they may rename anyway. Each host has its own implementation beside this header
// (others_reach-posix.cpp with the kernel's facts of kernel_facts-linux.cpp,
// others_reach-win32.cpp, others_reach-dos.cpp).
namespace merivol {

// Whether the process has root's power over every user's files: the effective user root on
// POSIX systems; never on Windows, whose administrators the file system's own rules still
// bind.
bool runs_as_root();

// Raises "access denied" when the process runs as root and another user could change or
// create one of the entries of a set: `names` are the temporary name first, then the listed
// ones. Every directory on the way to each is checked, and every symbolic link on the way; in
// a directory that others may add entries to (a sticky one such as /tmp), each entry must be
// root's, a listed one must exist, and a file with a second name is refused where the system
// lets anyone link root's files.
void refuse_entries_others_could_change(std::span<const std::string_view> names);

// Closes what the checks made as root hold open: the directories they walked through. A name
// used after it is walked and checked again. The walk takes the current directory as fixed: a
// process that changes it (the program never does) calls this first.
void forget_checked_directories() noexcept;

}  // namespace merivol
