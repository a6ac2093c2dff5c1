#pragma once

#include <span>
#include <string_view>

// Run as root, the program renames and opens what names in a file say, with root's power over
// every user's files. A directory on the way that another user can change (owned by them, or
// writable by them, or a symbolic link of theirs) lets them swap what a name reaches between
// two steps: root's files renamed, moved into their directory, or removed. So root refuses,
// before it opens or renames anything there, any path that another user could change, as the
// system's own tools do. A directory that only root can change cannot be swapped later, so one
// check before the first call is enough. For any other user nothing is checked: what they can
// change, they may rename anyway. Each host has its own implementation beside this header
// (others_reach-linux.cpp, others_reach-win32.cpp).
namespace merivol {

// Whether the process has root's power over every user's files: the effective user root on
// Linux; never on Windows, whose administrators the file system's own rules still bind.
bool runs_as_root();

// Raises "access denied" when the process runs as root and another user could change the file
// `name` (owned by another user, or writable by group or others) or any directory on the way
// to it, symbolic links followed.
void refuse_file_others_could_change(std::string_view name);

// Raises "access denied" when the process runs as root and another user could change a
// directory on the way to one of the entries `names`, symbolic links followed, or the entry
// itself in a sticky directory that others may write (/tmp), where only their own entries are
// theirs to move.
void refuse_entries_others_could_change(std::span<const std::string_view> names);

}  // namespace merivol
