#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a name designates right now, for telling from the names alone how far an interrupted
// chain of renames got. Each host has its own implementation beside this header
// (name_lookup-posix.cpp, name_lookup-win32.cpp). Names are byte strings, used as given.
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
  // How many names that file has.
  std::uint64_t links = 0;
};

// Looks `name` up without following a symbolic link at its end. A name that names nothing,
// also because a directory of it is missing, is free; any other failure is raised.
NameLookup look_up_name(std::string_view name);

// Removes the name `extra` when, right now, it and `kept` are two different entries of one
// file (not a directory), so that the file keeps the name `kept`. Returns false, removing
// nothing, when they are not; a failure of the removal itself is raised.
bool remove_second_name(std::string_view extra, std::string_view kept);

}  // namespace merivol
