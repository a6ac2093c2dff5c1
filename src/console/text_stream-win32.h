#pragma once

#include <windows.h>

#include <string_view>

namespace merivol {

// Writes `text` to a standard stream as Windows text: every LF goes out as CR LF, as the
// C library's text mode writes it. A failed write is dropped: a stream that went away must
// never stop the run.
void write_windows_text(HANDLE stream, std::string_view text);

}  // namespace merivol
