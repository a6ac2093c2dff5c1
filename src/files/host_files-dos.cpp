#include "files/host_files.h"

#include <utility>

#include "dos/interrupts.h"
#include "files/dos_error_codes-dos.h"
#include "files/dos_names-dos.h"

namespace merivol {
namespace {

using dos::dos_fails;
using dos::function;
using dos::Registers;

// The access codes of AH=3Dh, in the compatibility sharing mode, in the order a probe asks.
constexpr std::uint8_t kReadOnly = 0;
constexpr std::uint8_t kWriteOnly = 1;
constexpr std::uint8_t kReadWrite = 2;
constexpr std::uint8_t kProbeAccesses[] = {kReadWrite, kWriteOnly, kReadOnly};

constexpr std::uint16_t kFileNotFound = 2;

// The attribute bits of a directory entry (AX=4300h).
constexpr std::uint16_t kReadOnlyAttribute = 0x01;
constexpr std::uint16_t kHiddenAttribute = 0x02;
constexpr std::uint16_t kSystemAttribute = 0x04;
constexpr std::uint16_t kDirectoryAttribute = 0x10;

// IOCTL 4400h: bit 7 of the device information is set for a character device.
constexpr std::uint16_t kCharacterDevice = 0x80;

std::uint16_t handle_of(HostFile::Handle handle) { return static_cast<std::uint16_t>(handle); }

// A raise does not unwind on DOS, so a handle is closed before a failure leaves with it.
void close_quietly(std::uint16_t handle) {
  Registers registers;
  registers.ax = function(0x3E);
  registers.bx = handle;
  dos_fails(registers);
}

[[noreturn]] void close_and_raise(std::uint16_t handle, ErrorCode code, HostError error) {
  close_quietly(handle);
  raise(code, error);
}

// Moves the position (AH=42h, from the start, the position or the end) and gives it.
std::uint32_t move_position(std::uint16_t handle, std::uint8_t from, std::uint32_t offset) {
  Registers registers;
  registers.ax = function(0x42, from);
  registers.bx = handle;
  registers.cx = static_cast<std::uint16_t>(offset >> 16);
  registers.dx = static_cast<std::uint16_t>(offset);
  if (dos_fails(registers)) raise_dos_error(registers.ax);
  return static_cast<std::uint32_t>(registers.dx) << 16 | registers.ax;
}

// Only a file is used: a character device (NUL, CON, AUX, PRN, a serial or printer port, with
// or without a colon) is the wrong use of a device. Nothing is read from it, so nothing waits
// on the keyboard.
HostFile disk_file_only(std::uint16_t handle) {
  Registers registers;
  registers.ax = function(0x44, 0x00);
  registers.bx = handle;
  if (dos_fails(registers)) {
    const std::uint16_t cause = dos_error_cause(registers.ax);
    close_and_raise(handle, code_for_dos_error(cause), cause);
  }
  if ((registers.dx & kCharacterDevice) != 0) {
    close_and_raise(handle, ErrorCode::kWrongDeviceUse, kNoHostError);
  }
  return HostFile(handle);
}

// Opens an existing file with `access` (AH=3Dh): true and the handle, or false and DOS's
// error code.
bool open_existing(const DosName& name, std::uint8_t access, std::uint16_t& handle_or_error) {
  Registers registers;
  registers.ax = function(0x3D, access);
  registers.dx = name.offset();
  const bool failed = dos_fails(registers);
  handle_or_error = registers.ax;
  return !failed;
}

// A new, empty file with no attributes, open for reading and writing (AH=3Ch). It is only
// made after the name was found free, and DOS runs one program at a time.
HostFile create_empty(const DosName& name) {
  Registers registers;
  registers.ax = function(0x3C);
  registers.cx = 0;
  registers.dx = name.offset();
  if (dos_fails(registers)) raise_dos_error(registers.ax);
  return disk_file_only(registers.ax);
}

}  // namespace

DosName::DosName(std::string_view name, Letters letters) {
  if (name.size() > kMaxNameLength) raise(ErrorCode::kPathNotFound);
  char* at = bytes_;
  for (char byte : name) {
    if (letters == Letters::kUpperCase && byte >= 'a' && byte <= 'z') byte = byte - 'a' + 'A';
    *at++ = byte;
  }
  *at = '\0';
}

std::uint16_t DosName::offset() const { return dos::offset_of(bytes_); }

HostFile::~HostFile() {
  if (handle_ != kNoHandle) close_quietly(handle_of(handle_));
}

std::size_t HostFile::read(std::span<char> buffer) {
  Registers registers;
  registers.ax = function(0x3F);
  registers.bx = handle_of(handle_);
  registers.cx = static_cast<std::uint16_t>(buffer.size());
  registers.dx = dos::offset_of(buffer.data());
  if (dos_fails(registers)) raise_dos_error(registers.ax);
  return registers.ax;
}

std::uint64_t HostFile::size() const {
  const std::uint16_t handle = handle_of(handle_);
  const std::uint32_t position = move_position(handle, 1, 0);
  const std::uint32_t end = move_position(handle, 2, 0);
  move_position(handle, 0, position);
  return end;
}

void HostFile::close() {
  Registers registers;
  registers.ax = function(0x3E);
  registers.bx = handle_of(std::exchange(handle_, kNoHandle));
  if (dos_fails(registers)) raise_dos_error(registers.ax);
}

HostFile open_for_probe(std::string_view name) {
  const DosName dos_name(name, DosName::Letters::kUpperCase);
  std::uint16_t handle_or_error = 0;
  for (const std::uint8_t access : kProbeAccesses) {
    // A file DOS has just opened is at offset 0.
    if (open_existing(dos_name, access, handle_or_error)) return disk_file_only(handle_or_error);
    if (dos_error_cause(handle_or_error) == kFileNotFound) return create_empty(dos_name);
  }
  raise_dos_error(handle_or_error);
}

HostFile open_for_input(std::string_view name) {
  const DosName dos_name(name, DosName::Letters::kUpperCase);
  std::uint16_t handle_or_error = 0;
  if (!open_existing(dos_name, kReadOnly, handle_or_error)) raise_dos_error(handle_or_error);
  return disk_file_only(handle_or_error);
}

void delete_host_file(std::string_view name) {
  const DosName dos_name(name);
  Registers registers;
  registers.ax = function(0x43, 0x00);
  registers.dx = dos_name.offset();
  if (dos_fails(registers)) raise_dos_error(registers.ax);
  // Hidden and system files and directories are not among the entries a delete looks at. A
  // read-only file is refused here too: not every DOS refuses it by itself (DOSBox does not).
  const std::uint16_t attributes = registers.cx;
  if ((attributes & (kHiddenAttribute | kSystemAttribute | kDirectoryAttribute)) != 0) {
    raise(ErrorCode::kFileNotFound);
  }
  if ((attributes & kReadOnlyAttribute) != 0) raise(ErrorCode::kAccessDenied);
  registers.ax = function(0x41);
  registers.dx = dos_name.offset();
  if (dos_fails(registers)) raise_dos_error(registers.ax);
}

}  // namespace merivol
