// Linked into the statically linked program only, with -Wl,--wrap=__libc_init_first
// (CMakeLists.txt).
//
// Before main runs, the start-up of the static C library takes its first block of heap for
// tables of its own (the first extension is at least the allocator's 128 KiB top pad). When a
// memory limit (ulimit -v) leaves no room for that block, the C library uses the null pointer
// it got back and the process dies of SIGSEGV before main could refuse to start. So when the
// memory is short the start checks are made here: the C library calls __libc_init_first after
// the thread's own storage is set up and before that first allocation, and the link sends the
// call through this function.
#include <cstdlib>

#include "process/start_checks-posix.h"

extern "C" void __real___libc_init_first(int argc, char** argv, char** envp);

extern "C" void __wrap___libc_init_first(int argc, char** argv, char** envp) {
  // glibc's allocator takes its first block from the system at its first request: the request
  // and a top pad of 128 KiB. A request of one byte makes it, and the check then finds the
  // run's memory in the block's free top without writing to a page of it (asking for the
  // run's memory itself would mark the end of that block in a page the run never uses).
  void* volatile first_block = std::malloc(1);  // volatile: the request must really happen
  std::free(first_block);
  merivol::refuse_early_when_memory_is_short();
  __real___libc_init_first(argc, argv, envp);
}
