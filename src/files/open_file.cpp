#include "files/open_file.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "files/errno_mapping.h"
#include "files/line_reading.h"

namespace merivol {

OpenFile::OpenFile(Kind kind, FileDescriptor fd) : kind_(kind), fd_(std::move(fd)) {}

std::unique_ptr<OpenFile> OpenFile::for_probe(FileDescriptor fd) {
  return std::unique_ptr<OpenFile>(new OpenFile(Kind::kProbe, std::move(fd)));
}

std::unique_ptr<OpenFile> OpenFile::for_input(FileDescriptor fd) {
  std::unique_ptr<OpenFile> file(new OpenFile(Kind::kInput, std::move(fd)));
  file->block_.emplace(file->fd_.get());
  file->block_->fill();
  return file;
}

std::unique_ptr<OpenFile> OpenFile::for_keyboard() {
  return std::unique_ptr<OpenFile>(new OpenFile(Kind::kKeyboard, FileDescriptor()));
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

std::string OpenFile::read_line() { return read_next_line(input_block()); }

std::uint32_t OpenFile::length() const {
  if (kind_ == Kind::kKeyboard) return 0;
  struct stat status {};
  if (::fstat(fd_.get(), &status) != 0) {
    const int error_number = errno;
    raise(code_for_errno(error_number));
  }
  // Sizes past 4 GiB do not fit the 32-bit length; they read as the largest length.
  constexpr auto kLargest = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::min<std::uintmax_t>(status.st_size, kLargest));
}

void OpenFile::close() {
  if (kind_ == Kind::kKeyboard) return;
  // Linux releases the descriptor even when close reports EINTR, so that is no failure and
  // the call is never repeated.
  if (::close(fd_.release()) == 0) return;
  const int error_number = errno;
  if (error_number != EINTR) raise(code_for_errno(error_number));
}

}  // namespace merivol
