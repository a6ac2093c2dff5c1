#pragma once

#include <string>

namespace merivol {

// Gives the file `existing` the name `new_name`, never replacing a file that has that name.
// Either the rename is complete on return or nothing changed. `existing_is_directory` says
// what `existing` names, for file systems without an atomic no-replace rename.
void rename_without_replacing(const std::string& existing, const std::string& new_name,
                              bool existing_is_directory);

}  // namespace merivol
