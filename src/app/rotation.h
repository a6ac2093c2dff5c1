#pragma once

#include <string_view>

#include "app/file_list.h"
#include "files/file_services.h"

namespace merivol {

// The name the first file waits under while the others move up; relative, so it lies in
// the current directory.
inline constexpr std::string_view kTemporaryName = "FILONE.TMP";

// Moves every listed file one name back along the list, the first to the last name:
// E1 -> FILONE.TMP, E2 -> E1, ..., EN -> E(N-1), FILONE.TMP -> EN, then has every directory
// the chain changed written to the disk, so that a rotation that returns is kept. Stops at the
// first failure and undoes nothing; since no rename replaces a file, no contents are lost.
void rotate_files(const FileList& list, FileServices& files);

}  // namespace merivol
