#pragma once

#include <string_view>

// The rename that never replaces a file, as the host carries it out. Each host has its own
// implementation beside this header (renaming-posix.cpp, renaming-win32.cpp, renaming-dos.cpp), and
// maps its own failure numbers to error codes, in one table, right where a call fails.
namespace merivol {

class SetDirectories;

// Gives the file `existing` the name `new_name`, never replacing a file that has that name.
// Either the rename is complete on return or nothing changed, unless the process is killed
// between the calls of a way that takes more than one: then the names are in a state that
// merivol-recover reads (both names on one file, or an empty file that claims the new name
// beside the existing one). Such a way is only taken while `set` holds both directories; what
// a step learns there of the ways the file system refuses, `set` keeps for the later steps. An
// existing name that names nothing (hidden files and directories are found too) fails as "file
// not found", whatever else is wrong.
void rename_without_replacing(std::string_view existing, std::string_view new_name,
                              SetDirectories& set);

}  // namespace merivol
