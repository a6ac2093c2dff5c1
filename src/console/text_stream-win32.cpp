/*
 * Builds the expanded text in memory, then hands it to a loop that repeats WriteFile until the
 * bytes are gone or a write fails.
 */
#include "console/text_stream-win32.h"

#include <string>

namespace merivol {
namespace {

void write_all(HANDLE stream, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // A write may take only part of the bytes; a success that took none also ends the loop, which
    // could otherwise spin forever.
    if (!WriteFile(stream, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    bytes.remove_prefix(written);
  }
}

}  // namespace

void write_windows_text(HANDLE stream, std::string_view text) {
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return;
  std::string lines;
  lines.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  write_all(stream, lines);
}

}  // namespace merivol
