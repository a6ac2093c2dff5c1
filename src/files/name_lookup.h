#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a name designates right now, for telling from the names alone how far an interrupted
// chain of renames got, and the removals that put a step right. Each host has its own
// implementation beside this header (name_lookup-posix.cpp, name_lookup-win32.cpp). Names are
// byte strings, used as given. Nothing here reads a link count: a file system's cache can
// report a stale one for a second after a link or an unlink.
namespace merivol {

// A file as the file system knows it, whatever name it is reached by.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  friend constexpr bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct NameLookup {
  // The directory entry the name stands for: equal for two spellings of one entry ("a" and
  // "./a"), different for two names of one file.
  std::string entry;
  // The file under that entry; nothing when the name is free.
  std::optional<FileIdentity> file;
  // Whether that file is a regular file with no bytes: what a claim of a new name is.
  bool empty_file = false;
};

// The current directory, as a path a user would type to go there: where a relative name such
// as FILONE.TMP is looked for. "?" when the system cannot tell.
std::string current_directory_name();

// Looks `name` up without following a symbolic link at its end. A name that names nothing,
// also because a directory of it is missing, is free; any other failure is raised.
NameLookup look_up_name(std::string_view name);

// Whether `a` and `b` are regular files that hold the same bytes: one file under two names
// where the file system's inode numbers cannot tell (sshfs), or two copies. Either way one
// of the two names can go without losing anything. Reads both; a file that cannot be read is
// not the same as any.
bool same_contents(std::string_view a, std::string_view b);

// Removes the name `extra` when, right now, it and `kept` are two different entries of one
// file (not a directory), so that the file keeps the name `kept`. Returns false, removing
// nothing, when they are not; a failure of the removal itself is raised.
bool remove_second_name(std::string_view extra, std::string_view kept);

// Removes the name `extra` when, right now, it and `kept` are two different entries whose
// regular files hold the same bytes. Returns false, removing nothing, when they do not.
bool remove_identical_copy(std::string_view extra, std::string_view kept);

// Removes `name` when, right now, it is an empty regular file: a claim of the name. Returns
// false, removing nothing, when it is not.
bool remove_claim(std::string_view name);

// The directory entry `name` stands for, as a value that is the same for every spelling of one
// entry and differs between two entries: the directory, by identity, and the entry's name in
// it. Where the directory matches names without regard to case (FAT, exFAT and SMB mounts:
// "a" and "A" are one entry there), a name that holds a file is the entry the directory lists
// for it, and a free name is told by its letters in one case. Empty when `name` holds a file
// but the directory cannot show which of its entries that is (it cannot be read, or lists none
// that matches).
std::string entry_identity(std::string_view name);

// Whether `a` and `b` stand for one directory entry right now, however each is spelt; also
// when either cannot be told (entry_identity is empty), so that nothing is removed on a guess.
bool one_entry(std::string_view a, std::string_view b);

}  // namespace merivol
