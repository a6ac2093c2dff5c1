#pragma once

#include <string_view>

#include "app/file_list.h"
#include "files/file_services.h"

namespace merivol {

// Moves every listed file one name back along the list, the first to the last name, by the
// chain of app/rename_chain.h, then has every directory the chain changed written to the
// disk, so that a rotation that returns is kept. Stops at the first failure and undoes
// nothing; since no rename replaces a file, no contents are lost.
void rotate_files(const FileList& list, FileServices& files);

}  // namespace merivol
