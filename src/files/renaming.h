#pragma once

#include <string>

namespace merivol {

// Gives the file `existing` the name `new_name`, never replacing a file that has that name.
// Either the rename is complete on return or nothing changed. An existing name that names
// nothing (hidden files and directories are found too) fails as "file not found", whatever
// else is wrong.
void rename_without_replacing(const std::string& existing, const std::string& new_name);

}  // namespace merivol
