#include "recover/system_messages.h"

#include <windows.h>

#include "files/oem_names-win32.h"

namespace merivol::recover {

std::string system_message(HostError error) {
  if (error == kNoHostError) return "";
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "";
  std::wstring message(text, length);
  LocalFree(text);
  // The system's messages end in a full stop and CR LF.
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  // In the console's code page, as every other text of the program.
  return oem_text(message);
}

}  // namespace merivol::recover
