#include "process/command_line.h"

#include <windows.h>

#include <limits>

#include "app/command_tail.h"
#include "files/oem_names-win32.h"

namespace merivol {
namespace {

// The command line as the system keeps it, whole: quotes, blanks and all.
std::u16string whole_command_line() {
  std::u16string line;
  for (const wchar_t* c = GetCommandLineW(); *c != L'\0'; ++c) line += static_cast<char16_t>(*c);
  return line;
}

// The program's own file name, "merivol.exe", as the system started it.
std::u16string program_file_name() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return u"merivol.exe";
  std::u16string file(reinterpret_cast<const char16_t*>(path), length);
  const std::size_t separator = file.find_last_of(u"\\/");
  return separator == std::u16string::npos ? file : file.substr(separator + 1);
}

}  // namespace

// As DOS hands a program its command tail: the raw text after the program name, not split
// into arguments, in the OEM code page; the C library's argv is not used.
std::string host_command_tail(int, const char* const*) {
  // The tail is a view into the whole line, which must outlive it.
  const std::u16string line = whole_command_line();
  const std::u16string_view tail = command_tail_after_program_name(line, program_file_name());
  return oem_text(std::wstring_view(reinterpret_cast<const wchar_t*>(tail.data()), tail.size()));
}

std::optional<std::string> host_option_word(int argc, const char* const* argv) {
  const std::string tail = host_command_tail(argc, argv);
  const std::size_t first = tail.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  return tail.substr(first, tail.find_last_not_of(' ') - first + 1);
}

}  // namespace merivol
