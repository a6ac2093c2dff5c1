#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/byte_string.h"

namespace merivol {

// A number chosen by the caller that names an open file. The program only uses 1.
using FileNumber = int;

// The file operations the run sequence and the rotation rely on. Each one does its whole
// work or raises a RunTimeError (errors/failure.h); none returns a failure value.
class FileServices {
 public:
  virtual ~FileServices() = default;

  // Opens an existing file for reading and writing, writing only or reading only, whichever
  // the file system grants first; creates a missing file empty. Reads and writes nothing.
  virtual void open_probe(std::string_view name, FileNumber number) = 0;
  // Opens an existing regular file for reading through a 128-byte read block.
  virtual void open_input(std::string_view name, FileNumber number) = 0;
  // True at the end of the data or at a 0x1A byte; consumes nothing.
  virtual bool at_end(FileNumber number) = 0;
  // The next line: ended by CR (with an LF right after it), 0x1A or the end of the data.
  virtual ByteString read_line(FileNumber number) = 0;
  // The size of the file; the read position does not change.
  virtual std::uint32_t file_length(FileNumber number) = 0;
  // Closes an open number; a free number is left alone.
  virtual void close_file(FileNumber number) = 0;
  // Deletes a file that is not hidden and not a directory.
  virtual void delete_file(std::string_view name) = 0;
  // Keeps every other merivol and merivol-recover away from the names of one set, FILONE.TMP
  // and the listed ones, until close_all: one process at a time renames them. Raises "write
  // protection or locking" while another one holds them, and then nothing is held.
  virtual void hold_set(std::span<const std::string_view> names) = 0;
  // As hold_set, for merivol-recover once the user has made sure that no other machine works
  // on the names: a share lock left in one of their directories (files/set_directories.h) is
  // removed and made anew. Returns the share locks it cleared, as paths a user would type.
  virtual std::vector<std::string> hold_set_clearing_share_locks(
      std::span<const std::string_view> names) = 0;
  // The share lock that made the last hold_set refuse, as a path a user would type; empty when
  // none did (another process of this machine held the set, or it was held).
  virtual std::string share_lock_in_the_way() const = 0;
  // Gives a file a new name, never replacing an existing one.
  virtual void rename_file(std::string_view existing_name, std::string_view new_name) = 0;
  // Writes the directories that hold `names` to the disk, each distinct one once, so that
  // renames that gave or took those names survive a power loss. The renames stay done
  // whatever this raises.
  virtual void make_renames_durable(std::span<const std::string_view> names) = 0;
  // Closes every open number and lets go of the set, ignoring failures: the last thing the
  // process does with files.
  virtual void close_all() noexcept = 0;
};

}  // namespace merivol
