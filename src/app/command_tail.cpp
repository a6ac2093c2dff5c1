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

std::string_view config_name_in_tail(std::string_view command_tail) {
  const auto first = command_tail.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : command_tail.substr(first);
}

}  // namespace merivol
