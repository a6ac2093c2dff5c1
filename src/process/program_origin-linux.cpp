// Linked into the statically linked program only, with -Wl,--wrap=_dl_get_origin
// (CMakeLists.txt).
//
// At its start the static C library looks up the directory the program was started from,
// by reading the link /proc/self/exe, and keeps it for $ORIGIN in the search paths of
// libraries loaded at run time. This program loads none, and for a new process that lookup
// is the costliest system call of its start: the kernel makes the /proc entries of the
// process first. The link sends the lookup here, which answers as the C library does when
// the directory cannot be told.
extern "C" const char* __wrap__dl_get_origin() { return reinterpret_cast<const char*>(-1); }
