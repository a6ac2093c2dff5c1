#include "files/open_file.h"

#include <algorithm>
#include <limits>

#include "errors/failure.h"
#include "files/line_reading.h"

namespace merivol {

OpenFile::OpenFile(Kind kind, HostFile file) : kind_(kind), file_(std::move(file)) {}

std::unique_ptr<OpenFile> OpenFile::for_probe(HostFile file) {
  return std::unique_ptr<OpenFile>(new OpenFile(Kind::kProbe, std::move(file)));
}

std::unique_ptr<OpenFile> OpenFile::for_input(HostFile file) {
  std::unique_ptr<OpenFile> open(new OpenFile(Kind::kInput, std::move(file)));
  open->block_.emplace(open->file_);
  open->block_->fill();
  return open;
}

std::unique_ptr<OpenFile> OpenFile::for_keyboard() {
  return std::unique_ptr<OpenFile>(new OpenFile(Kind::kKeyboard, HostFile()));
}

ReadBlock& OpenFile::input_block() {
  switch (kind_) {
    case Kind::kInput:
      return *block_;
    case Kind::kKeyboard:
      // The keyboard is never read: asking it for data is the wrong use of the device.
      raise(ErrorCode::kWrongDeviceUse);
    case Kind::kProbe:
      break;
  }
  // A probe handle has no read block; reading it is a malformed request.
  raise(ErrorCode::kInternalFailure);
}

bool OpenFile::at_end() { return at_data_end(input_block()); }

ByteString OpenFile::read_line() { return read_next_line(input_block()); }

std::uint32_t OpenFile::length() const {
  if (kind_ == Kind::kKeyboard) return 0;
  // Sizes past 4 GiB do not fit the 32-bit length; they read as the largest length.
  constexpr auto kLargest = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(file_.size(), kLargest));
}

void OpenFile::close() {
  if (kind_ == Kind::kKeyboard) return;
  file_.close();
}

}  // namespace merivol
