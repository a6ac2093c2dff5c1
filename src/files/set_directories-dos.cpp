#include "files/set_directories.h"

#include "dos/interrupts.h"

// DOS runs one program at a time: no other run or recovery can work on the names of a set
// while this one does, so nothing is held or locked.
namespace merivol {

SetDirectories::~SetDirectories() = default;

void SetDirectories::hold(std::span<const std::string_view>, LeftShareLocks) {}

bool SetDirectories::holds_directory_of(std::string_view) const { return false; }

// DOS keeps the changed directory sectors in its buffers: a disk reset (AH=0Dh) writes every
// one of them to the disk, and the disk caches that hook DOS write theirs.
void SetDirectories::flush(std::span<const std::string_view>) {
  dos::Registers registers;
  registers.ax = dos::function(0x0D);
  dos::dos_fails(registers);
}

void SetDirectories::release() noexcept {}

}  // namespace merivol
