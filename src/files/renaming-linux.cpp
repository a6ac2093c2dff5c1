#include <fcntl.h>
#include <stdio.h>

#include "files/system_calls-posix.h"

namespace merivol {

// The rename that never replaces a file, in one call: Linux's own (ext4, xfs, btrfs, tmpfs,
// overlayfs; other file systems answer EINVAL).
int rename_no_replace_call(int from_directory, const char* from, int to_directory, const char* to) {
  return ::renameat2(from_directory, from, to_directory, to, RENAME_NOREPLACE);
}

}  // namespace merivol
