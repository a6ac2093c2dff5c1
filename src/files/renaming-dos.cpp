#include "files/renaming.h"

#include "dos/interrupts.h"
#include "files/dos_error_codes-dos.h"
#include "files/dos_names-dos.h"
#include "files/rename_failure.h"

namespace merivol {
namespace {

constexpr std::uint16_t kFileNotFound = 2;

// Whether any directory entry has the name, hidden and system files and directories too
// (AX=4300h, which reads the entry's attributes).
bool names_an_entry(const DosName& name) {
  dos::Registers registers;
  registers.ax = dos::function(0x43, 0x00);
  registers.dx = name.offset();
  return !dos::dos_fails(registers);
}

}  // namespace

// AH=56h never replaces a file: a new name in use fails with "access denied", a new name on
// another drive with "not the same device". One call; DOS runs one program at a time, so no
// way of more calls is ever needed, nor the set's lock for one.
void rename_without_replacing(std::string_view existing_name, std::string_view new_name,
                              SetDirectories&) {
  const DosName existing(existing_name);
  const DosName target(new_name);
  dos::Registers registers;
  registers.ax = dos::function(0x56);
  registers.dx = existing.offset();
  registers.di = target.offset();
  if (!dos::dos_fails(registers)) return;
  const std::uint16_t cause = dos_error_cause(registers.ax);
  // The existing name is looked up only after a failure: a rename that works needs one call.
  if (!names_an_entry(existing)) raise(ErrorCode::kFileNotFound, cause);
  // With the existing file there, "file not found" can only be about the new name's
  // directory: DOSBox reports a missing one so, where DOS reports "path not found".
  if (cause == kFileNotFound) raise(ErrorCode::kPathNotFound, cause);
  raise(as_rename_failure(code_for_dos_error(cause)), cause);
}

}  // namespace merivol
