#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

// Where the POSIX file services act on a name: a directory descriptor and the entry's name in
// it, as the *at() calls take them. Another user's run acts on the name as given, from the
// current directory. Root's acts through the directories it opened and checked on its way to
// the name (others_reach.h): what was checked is what is renamed, opened or removed, whatever
// anyone renames in between.
namespace merivol {

struct EntryAt {
  // AT_FDCWD, or a directory the walk opened and keeps open for the life of the process.
  int directory;
  // The entry in that directory. For root: the last component, or, where a directory of the
  // name is missing in a place no other user can change, the rest of the name from the
  // deepest directory there is (an operation on it then fails as it would for anyone).
  std::string name;
  // False in that last case: `directory` is not the one that holds the entry.
  bool in_its_directory = true;
};

// The entry `name` stands for, not following a symbolic link at its end (a rename moves the
// link). As root, the first use of a name walks it, and raises "access denied" when another
// user could change a directory or a link on the way (others_reach.h); later uses get the
// same entry again.
EntryAt entry_at(std::string_view name);

// As root: after an open of `entry` with O_NOFOLLOW failed with ELOOP, the entry that the
// symbolic link there leads to, walked as any name; "access denied" when the link is not one
// that may be followed, or is not a link after all.
EntryAt entry_behind_link(const EntryAt& entry);

// As root: raises "access denied" when the open file whose status is `status`, reached as
// `entry`, is a file that another user could change or could have chosen: theirs, writable by
// group or others, or a second name of a file linked in a place others may write where the
// system lets anyone link root's files.
void refuse_opened_file_others_could_change(const struct stat& status, const EntryAt& entry);

// A descriptor of the directory that holds `entry`, of its own, open for reading (to lock and
// flush it); -1 with errno when it cannot be opened.
int open_directory_of(const EntryAt& entry);

}  // namespace merivol
