#include "app/command_tail.h"

namespace merivol {

std::string command_tail_from_arguments(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

std::u16string_view command_tail_after_program_name(std::u16string_view command_line) {
  if (command_line.starts_with(u'"')) {
    const std::size_t closing = command_line.find(u'"', 1);
    return closing == std::u16string_view::npos ? std::u16string_view{}
                                                : command_line.substr(closing + 1);
  }
  const std::size_t end = command_line.find_first_of(u" \t");
  return end == std::u16string_view::npos ? std::u16string_view{} : command_line.substr(end);
}

std::string_view config_name_in_tail(std::string_view command_tail) {
  const auto first = command_tail.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : command_tail.substr(first);
}

}  // namespace merivol
