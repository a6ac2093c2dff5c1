#include "process/command_line.h"

#include <windows.h>

#include <limits>

#include "app/command_tail.h"

namespace merivol {
namespace {

// The command line as the system keeps it, whole: quotes, blanks and all.
std::u16string whole_command_line() {
  std::u16string line;
  for (const wchar_t* c = GetCommandLineW(); *c != L'\0'; ++c) line += static_cast<char16_t>(*c);
  return line;
}

// The tail in the OEM code page, the bytes a DOS program gets. A character that code page
// cannot hold exactly becomes '?', never a look-alike (WC_NO_BEST_FIT_CHARS): a look-alike
// could name another file, and '?' is a wildcard that the open refuses as a bad name.
std::string oem_text(std::u16string_view text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return {};
  }
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  const int size =
      WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, "?", nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, "?",
                      nullptr);
  return bytes;
}

}  // namespace

// As DOS hands a program its command tail: the raw text after the program name, not split
// into arguments; the C library's argv is not used.
std::string host_command_tail(int, const char* const*) {
  return oem_text(command_tail_after_program_name(whole_command_line()));
}

std::optional<std::string> host_option_word(int argc, const char* const* argv) {
  const std::string tail = host_command_tail(argc, argv);
  const std::size_t first = tail.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  return tail.substr(first, tail.find_last_not_of(' ') - first + 1);
}

}  // namespace merivol
