// The programs typed at wine's interactive cmd the ordinary way: the short name, found on PATH
// (WINEPATH), then the rest of the line. cmd hands the program the line as typed, so the
// command tail is whatever follows the short program token. In a console of 80 columns, no
// line is cut by the console's own wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "support/case_names.h"
#include "support/file_set.h"
#include "support/interactive_shell.h"
#include "support/offered_plan.h"
#include "support/temp_dir.h"
#include "wine/wine_prefix.h"

namespace merivol::testing {
namespace {

std::string rows(const ScreenSnapshot& screen) {
  std::string text;
  for (const std::string& row : rows_of(screen)) text += row + "\n";
  return text;
}

// A path of this machine as wine's drive Z: names it.
std::string on_drive_z(const std::filesystem::path& path) {
  std::string name = "Z:" + path.string();
  for (char& c : name) c = c == '/' ? '\\' : c;
  return name;
}

constexpr int kColumns = 80;

// An interactive cmd in `dir` whose PATH holds the build's merivol.exe and merivol-recover.exe.
InteractiveShell::Options cmd_with_programs_on_path(const TempDir& dir) {
  std::map<std::string, std::string> variables = {
      {"WINEPATH", on_drive_z(std::filesystem::path(MERIVOL_WINDOWS_PROGRAM).parent_path())}};
  for (const auto& [name, value] : WinePrefix::environment()) {
    if (value) variables[name] = *value;
  }
  return {.shell = "cmd",
          .working_directory = dir.path(),
          .size = {.rows = 40, .columns = kColumns},
          .environment = variables};
}

struct TypedLine {
  const char* name;
  std::string line;
  std::string shown;  // text the screen holds afterwards
  bool rotates;
};

constexpr const char* kList = "list\r\nA.TXT\r\nB.TXT\r\n";

class TypedInCmd : public ::testing::TestWithParam<TypedLine> {};

TEST_P(TypedInCmd, TakesTheRestOfTheLine) {
  const TypedLine& c = GetParam();
  TempDir dir;
  dir.write("list.cfg", kList);
  dir.write("A.TXT", "a");
  dir.write("B.TXT", "b");

  InteractiveShell cmd(cmd_with_programs_on_path(dir));
  ASSERT_TRUE(cmd.wait_until([&](const ScreenSnapshot& s) { return cmd.at_prompt(s); },
                             std::chrono::seconds(30)))
      << "no first prompt";
  ASSERT_TRUE(cmd.run(c.line, std::chrono::seconds(30))) << "no prompt after " << c.line;

  const ScreenSnapshot screen = cmd.screen();
  EXPECT_TRUE(screen_holds(screen, c.shown)) << rows(screen);
  for (const std::string& row : rows_of(screen)) {
    EXPECT_FALSE(row.starts_with("Error ")) << "an error line:\n" << rows(screen);
    // A full row is one the console cut; the programs break their lines before that.
    const auto columns = std::count_if(row.begin(), row.end(), [](char byte) {
      return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;  // no UTF-8 continuation byte
    });
    EXPECT_LT(columns, kColumns) << rows(screen);
  }
  const FileSet rotated = {{"list.cfg", kList}, {"A.TXT", "b"}, {"B.TXT", "a"}};
  const FileSet kept = {{"list.cfg", kList}, {"A.TXT", "a"}, {"B.TXT", "b"}};
  EXPECT_EQ(files_in(dir), c.rotates ? rotated : kept);
}

// wine's cmd, unlike Windows's, finds no program in "merivol/?"; the program's own reading of
// that line is tested under wine with the line handed over as Windows's cmd does.
INSTANTIATE_TEST_SUITE_P(
    Lines, TypedInCmd,
    ::testing::Values(TypedLine{"ListAfterTheName", "merivol list.cfg", "Successful", true},
                      TypedLine{"ListInOtherCase", "MERIVOL LIST.CFG", "Successful", true},
                      TypedLine{"HelpSwitch", "merivol /?", "is given as .\\--help.", false},
                      TypedLine{"RecoverReport", "merivol-recover list.cfg",
                                "every listed name holds a", false}),
    case_name);

}  // namespace
}  // namespace merivol::testing
