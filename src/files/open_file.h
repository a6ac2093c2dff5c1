#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "files/byte_string.h"

#include "files/host_files.h"
#include "files/read_block.h"

namespace merivol {

// One open file number: a probe file, an input file with its read block, or the keyboard
// device, which has no handle.
class OpenFile {
 public:
  static std::unique_ptr<OpenFile> for_probe(HostFile file);
  // Fills the read block from offset 0; a read failure is raised.
  static std::unique_ptr<OpenFile> for_input(HostFile file);
  static std::unique_ptr<OpenFile> for_keyboard();
  // The read block refers to the file it holds, so an open file stays where it was made.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  bool at_end();
  ByteString read_line();
  // The size of the file from the file system; the read position stays where it is.
  std::uint32_t length() const;
  // Closes the handle; a failure is raised, and the handle is gone all the same.
  void close();

 private:
  enum class Kind { kProbe, kInput, kKeyboard };

  OpenFile(Kind kind, HostFile file);
  ReadBlock& input_block();

  Kind kind_;
  HostFile file_;
  std::optional<ReadBlock> block_;
};

}  // namespace merivol
