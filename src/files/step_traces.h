#pragma once

#include <string_view>

// What a step of merivol's chain that was cut off between two of its calls can have left in a
// directory, by the way the file system there makes the step (files/renaming.h): a claim of the
// new name, or a link that shows as a copy. merivol-recover reads a claim or a copy only where
// a run can have left one. Each host has its own implementation beside this header
// (step_traces-posix.cpp, step_traces-win32.cpp). Nothing is made or changed to find out.
namespace merivol {

struct StepTraces {
  // A step here claims its new name with an empty file and renames over it: the file system
  // has no rename that never replaces, and no link it can vouch for.
  bool claims = false;
  // The file system keeps modes, so a claim here shows none (mode 000); elsewhere every file
  // shows the mode the file system gives them all.
  bool claims_show_no_mode = false;
  // A link works here, but each name of a file shows as a file of its own, with an inode
  // number of its own (sshfs): a link a step made and had not taken back shows as a copy.
  bool links_show_as_copies = false;
  friend constexpr bool operator==(const StepTraces&, const StepTraces&) = default;
};

// What a step cut off can have left in the directory that holds `name`.
StepTraces step_traces_in_directory_of(std::string_view name);

// Whether `name` can be the claim of a step cut off after it: an empty regular file, in a
// directory where steps claim their new names, with no mode where the file system keeps them.
bool may_be_a_claim(std::string_view name);

// Whether `new_name` can be a link a step made from `source` and was cut off before it took it
// back, where the file system shows one file under two names as two (sshfs): two regular files
// with the same size, mode, owner and time of change of their data, holding the same bytes.
bool may_be_a_link_shown_as_a_copy(std::string_view new_name, std::string_view source);

}  // namespace merivol
