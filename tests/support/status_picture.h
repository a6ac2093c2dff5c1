#pragma once

// The status screen as the tests expect to see it: what each drawing step paints, in
// drawing order, and the configuration file that leads to it.
#include <string>
#include <string_view>
#include <vector>

#include "support/expected_screen.h"

namespace merivol::testing {

// `glyph` written `times` times.
std::string repeat(std::string_view glyph, int times);

// The indicator block, "██████".
std::string indicator_block();

// What draw_status_screen paints at 80 columns, in drawing order.
std::vector<Paint> status_frame();

// What show_outcome adds; the indicator blocks take the completion text's colour.
std::vector<Paint> outcome_fields(const std::string& count, const std::string& completion,
                                  int completion_colour, const std::string& message,
                                  int message_colour);
std::vector<Paint> rotated(int files);
std::vector<Paint> too_few_files();
std::vector<Paint> no_config_file();

// The frame with `outcome` painted over it (an empty outcome leaves the fields blank).
ExpectedScreen expected_screen(const std::vector<Paint>& outcome, int rows = 25, int columns = 80);

// Rows 1 to 7 after a rotation of three files, as a code page 437 display shows them.
const std::vector<std::string>& rotated_three_picture();

// A configuration file: line 1 is not used, then one name per line, CR LF text.
std::string config_file(const std::vector<std::string>& names);

}  // namespace merivol::testing
