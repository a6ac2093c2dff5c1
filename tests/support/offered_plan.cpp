/*
 * Output cut up by lines_of or a screen read by rows_of becomes plain lines, in which offered_plan
 * lets the first line that begins with the option decide the plan.
 */
#include "support/offered_plan.h"

namespace merivol::testing {

OfferedPlan offered_plan(const std::vector<std::string>& lines, std::string_view option) {
  // The space keeps "--undo" from matching a longer word such as "--undo-all".
  const std::string mode = std::string(option) + " ";
  OfferedPlan plan;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with(mode)) continue;
    plan.line = lines[i];
    // Tested before the colon, so a refusal that ends in ":" stays kRefused.
    if (lines[i].starts_with(mode + "cannot be done")) {
      plan.kind = OfferedPlan::Kind::kRefused;
    } else if (lines[i].ends_with(":")) {
      plan.kind = OfferedPlan::Kind::kCommands;
      // A blank line ends the commands too; a heading with none below it still gives kCommands.
      for (std::size_t j = i + 1; j < lines.size() && lines[j].starts_with("  "); ++j) {
        plan.commands.push_back(lines[j]);
      }
    } else {
      plan.kind = OfferedPlan::Kind::kNotWritten;
    }
    break;
  }
  return plan;
}

std::vector<std::string> rows_of(const ScreenSnapshot& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screen.rows(); ++row) rows.push_back(screen.row_text(row));
  return rows;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    // "a\r\n\nb" gives "a", "" and "b"; a final newline adds no empty line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

const char* kind_name(OfferedPlan::Kind kind) {
  switch (kind) {
    case OfferedPlan::Kind::kCommands:
      return "commands";
    case OfferedPlan::Kind::kNotWritten:
      return "no commands, and why";
    case OfferedPlan::Kind::kRefused:
      return "refused";
    case OfferedPlan::Kind::kAbsent:
      break;
  }
  return "absent";
}

}  // namespace merivol::testing
