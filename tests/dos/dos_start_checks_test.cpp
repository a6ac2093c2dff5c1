// The start refusals of MERIVOL.COM as DOS offers the checks: DOSBox's `ver set` gives an old
// version of DOS, `loadfix` takes memory away. Each refusal is written to standard output with
// no line ending, before anything is drawn or opened; ERRORLEVEL is 0. DOSBox emulates no
// processor older than the 80386, so "No 80386+" cannot be shown here (docs/dos.md).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_screen.h"
#include "dos/dosbox_run.h"
#include "support/case_names.h"
#include "support/file_set.h"
#include "support/status_picture.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

struct RefusalCase {
  std::string name;
  std::vector<std::string> just_before;
  std::vector<std::string> just_after;
  std::string command_line_rest;
  std::string on_the_display;  // from row 1, column 1, after the batch file's cls
  std::string in_out_txt;      // OUT.TXT, when the output is redirected there
};

const RefusalCase kRefusalCases[] = {
    {"DosOne", {"ver set 1 10"}, {"ver set 5 0"}, "", "No DOS 2.0+", ""},
    {"DosOneToAFile", {"ver set 1 10"}, {"ver set 5 0"}, " > OUT.TXT", "", "No DOS 2.0+"},
    // Far less than the 64 KiB segment is left, but enough for DOS to load the program.
    {"TooLittleMemory", {"loadfix -590 >NUL"}, {"loadfix -f >NUL"}, "", "Program too big", ""},
    {"TooLittleMemoryToAFile",
     {"loadfix -590 >NUL"},
     {"loadfix -f >NUL"},
     " > OUT.TXT",
     "",
     "Program too big"},
};

class DosStartChecks : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DosStartChecks, RefuseBeforeTouchingAnything) {
  const RefusalCase& c = GetParam();
  const TempDir drive;
  const std::string list = config_file({"A.DAT", "B.DAT"});
  drive.write("MERIVOL.CFG", list);
  FileSet before = with(make_files(drive, {"A.DAT", "B.DAT"}), {{"MERIVOL.CFG", list}});
  DosSession session;
  session.just_before = c.just_before;
  session.just_after = c.just_after;
  session.command_line_rest = c.command_line_rest;

  const DosRun run = run_merivol_under_dosbox(drive, session);

  ASSERT_EQ(describe(run.dosbox), "exit code 0") << run.dosbox_output;
  ASSERT_TRUE(run.before && run.after) << "the batch file dumped no screen";
  if (!c.command_line_rest.empty()) before["OUT.TXT"] = c.in_out_txt;
  EXPECT_EQ(files_in(drive), before) << "nothing renamed, nothing made";
  EXPECT_EQ(run.after->errorlevel, "0");
  DosExpectedScreen screen(25, 80, 0x07);
  screen.paint({1, 1, c.on_the_display, 7});
  EXPECT_TRUE(cells_match(*run.after, screen));
  const int text_length = static_cast<int>(c.on_the_display.size());
  EXPECT_EQ(to_string(run.after->cursor), to_string({1, 1 + text_length})) << "no line ending";
  EXPECT_EQ(run.after->cursor_shape, run.before->cursor_shape) << "the cursor is never hidden";
}

INSTANTIATE_TEST_SUITE_P(Refusals, DosStartChecks, ::testing::ValuesIn(kRefusalCases), case_name);

}  // namespace
}  // namespace merivol::testing
