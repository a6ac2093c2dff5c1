#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "process/host.h"

namespace merivol::recover {

// A line of a report as rows of at most `width` columns, broken only at blanks, so that no word
// is cut where a terminal would wrap it. A blank inside quotes ('...', "...", $'...') is no
// break: a name or a command in a sentence stays on one row. An indented line is a command to
// copy, which stays whole, unless it is a row of a column of names (the name, two blanks or
// more, then words): its words go on under themselves. A word wider than `width` stays whole.
// Columns are counted as the host shows the bytes: UTF-8 characters on POSIX, bytes of the
// code page on Windows.
std::vector<std::string> wrapped_lines(std::string_view line, std::size_t width,
                                       Host host = this_host());

}  // namespace merivol::recover
