#include "app/command_tail.h"

#include <algorithm>

namespace merivol {

std::string command_tail_from_arguments(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

namespace {

char16_t lower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool same_ascii_letters(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Whether `text` ends in the file name `program_file`, or in it without its extension.
bool ends_in_program_name(std::u16string_view text, std::u16string_view program_file) {
  const std::size_t separator = text.find_last_of(u"\\/:");
  const std::u16string_view last =
      separator == std::u16string_view::npos ? text : text.substr(separator + 1);
  // A name without a dot stays whole, since rfind then gives npos.
  const std::u16string_view without_extension = program_file.substr(0, program_file.rfind(u'.'));
  // An empty last part, as left by "c:" before a slash, never counts as the program name.
  return !last.empty() &&
         (same_ascii_letters(last, program_file) || same_ascii_letters(last, without_extension));
}

}  // namespace

std::u16string_view command_tail_after_program_name(std::u16string_view command_line,
                                                    std::u16string_view program_file) {
  if (command_line.starts_with(u'"')) {
    const std::size_t closing = command_line.find(u'"', 1);
    return closing == std::u16string_view::npos ? std::u16string_view{}
                                                : command_line.substr(closing + 1);
  }
  // With no blank or tab, npos becomes the line's length, which keeps the substr calls below in
  // range.
  const std::size_t end = std::min(command_line.find_first_of(u" \t"), command_line.size());
  // Only the first slash: a path may be written with slashes ("c:/tools/merivol.exe").
  const std::size_t slash = command_line.substr(0, end).find(u'/');
  // "merivol/? x" gives "/? x"; in "c:/tools/merivol.exe x" the text before the slash is "c:", so
  // the test fails and the tail is " x".
  if (slash != std::u16string_view::npos &&
      ends_in_program_name(command_line.substr(0, slash), program_file)) {
    return command_line.substr(slash);
  }
  return command_line.substr(end);
}

std::string_view config_name_in_tail(std::string_view command_tail) {
  const auto first = command_tail.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : command_tail.substr(first);
}

}  // namespace merivol
