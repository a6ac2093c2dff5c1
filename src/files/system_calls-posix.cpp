/*
 * Fills the table of system calls with the platform's functions and gives it out in two forms: a
 * changeable copy that calls go through, and the constant original, from which an entry can be put
 * back.
 */
#include "files/system_calls-posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivol {
namespace {

// openat's mode is variadic; the table's entry takes it always.
int open_at(int directory, const char* name, int flags, mode_t mode) {
  return ::openat(directory, name, flags, mode);
}

constexpr SystemCalls kRealCalls = {
    .rename_no_replace = rename_no_replace_call,
    .renameat = ::renameat,
    .linkat = ::linkat,
    .unlinkat = ::unlinkat,
    .mknodat = ::mknodat,
    .mkdirat = ::mkdirat,
    .openat = open_at,
    .open_entry = open_entry_call,
    .fstatat = ::fstatat,
    .fstat = ::fstat,
    .fresh_status = fresh_status_call,
    .on_shared_view = on_shared_view_call,
    .readlinkat = ::readlinkat,
    .flock = ::flock,
    .fsync = ::fsync,
    .close = ::close,
};

}  // namespace

SystemCalls& system_calls() {
  // Copied once, at the first call; an entry replaced through the reference stays replaced for the
  // whole process until it is written again.
  static SystemCalls calls = kRealCalls;
  return calls;
}

const SystemCalls& real_system_calls() { return kRealCalls; }

}  // namespace merivol
