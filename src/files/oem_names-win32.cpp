#include "files/oem_names-win32.h"

#include <windows.h>

#include <limits>

#include "errors/failure.h"

namespace merivol {

std::wstring wide_name(std::string_view name) {
  if (name.empty()) return {};
  if (name.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    raise(ErrorCode::kBadFileName);
  }
  const int length = static_cast<int>(name.size());
  const int wide_length =
      MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, name.data(), length, nullptr, 0);
  if (wide_length <= 0) raise(ErrorCode::kBadFileName);
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  MultiByteToWideChar(CP_OEMCP, MB_ERR_INVALID_CHARS, name.data(), length, wide.data(),
                      wide_length);
  return wide;
}

std::string oem_text(std::wstring_view text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return {};
  }
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr,
                                       0, "?", nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, text.data(), length, bytes.data(), size, "?",
                      nullptr);
  return bytes;
}

}  // namespace merivol
