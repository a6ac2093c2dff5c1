#pragma once

#include <string>
#include <string_view>

namespace merivol {

// The command tail as the program's arguments make it: joined with single blanks.
std::string command_tail_from_arguments(int argc, const char* const* argv);

// The command tail of a whole command line as Windows hands it over: everything after the
// program-name token, unchanged. The token runs to the next quote when the line begins with
// one, otherwise to the first blank or tab, as the system reads the program name; or to its
// first slash when what comes before that slash ends in the program's own file name
// (`program_file`, "merivol.exe", with or without its extension, in any case), so that
// "merivol/?" asks for help as COMMAND.COM split a switch from the name.
std::u16string_view command_tail_after_program_name(std::u16string_view command_line,
                                                    std::u16string_view program_file);

// The configuration file name a command tail gives: the tail without its leading blanks,
// nothing else changed. Empty when the tail names no file and the default is in force.
std::string_view config_name_in_tail(std::string_view command_tail);

}  // namespace merivol
