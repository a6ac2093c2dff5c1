#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "files/byte_source.h"

// The host's files as the file services reach them: an open file, and the opens and the
// delete of the run sequence. Each host has its own implementation beside this header
// (host_files-posix.cpp, host_files-win32.cpp) and maps its own failure numbers to error codes,
// in one table, right where a call fails. The host's renames, the set's directories and the
// look-up of names have headers of their own (renaming.h, set_directories.h, name_lookup.h).
// Every call does its whole work or raises a RunTimeError. Names are byte strings, used as
// given.
namespace merivol {

// One open file of the host, closed when the object goes.
class HostFile final : public ByteSource {
 public:
  using Handle = std::intptr_t;  // a descriptor or a handle, whichever the host uses
  static constexpr Handle kNoHandle = -1;

  HostFile() = default;
  // Takes over an open handle of the host.
  explicit HostFile(Handle handle) : handle_(handle) {}
  // Closes the file, ignoring a failure: only close() reports one.
  ~HostFile();
  HostFile(HostFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kNoHandle; }
  HostFile& operator=(HostFile&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // Reads up to buffer.size() bytes from the current position; 0 at the end of the data.
  std::size_t read(std::span<char> buffer) override;
  // The size of the file as the file system reports it; the position does not move.
  std::uint64_t size() const;
  // Closes the file. A failure is raised, and the file is closed all the same.
  void close();

  Handle handle() const { return handle_; }

 private:
  Handle handle_ = kNoHandle;
};

// Opens an existing regular file for reading and writing, writing only or reading only,
// whichever the file system grants first; creates a missing one empty, with no attributes
// (not read-only, hidden or system). Reads and writes nothing.
HostFile open_for_probe(std::string_view name);

// Opens an existing regular file for reading only. Never waits on a pipe or a device: those
// are refused, and so is a directory. Run as root, a file that another user could change or
// could have chosen is refused after the open, on the open file (others_reach.h).
HostFile open_for_input(std::string_view name);

// Deletes the file `name`, looked up among the entries that are not hidden, not system files
// and not directories; a read-only file is refused as access denied.
void delete_host_file(std::string_view name);

}  // namespace merivol
