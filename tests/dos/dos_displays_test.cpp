// MERIVOL.COM on the text displays of the PC as the BIOS reports them: 40 columns, 50 rows,
// and the monochrome adapter, whose memory lies elsewhere.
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

// At 40 columns every text that would run past the edge and fits a row of its own starts on
// the next row; the locate to column 55 fails before the list is read.
DosExpectedScreen forty_columns_screen() {
  DosExpectedScreen screen(25, 40, 0x03);
  const std::vector<Paint> frame = status_frame();
  screen.paint({2, 1, frame[0].text, 3});   // the banner, moved down from row 1
  screen.paint({2, 1, frame[1].text, 11});  // the title over it
  screen.paint({4, 1, frame[2].text, 7});   // the top edge, moved down from row 3
  screen.paint({4, 12, frame[3].text, 8});  // the left side pieces where they belong
  screen.paint({6, 12, frame[4].text, 8});
  screen.paint(error_line(5, 441));
  return screen;
}

struct DisplayCase {
  std::string name;
  std::string machine;
  std::vector<std::string> set_up;
  DosExpectedScreen screen;
  int mode;
  ScreenPosition cursor;
  bool rotated;
  std::string first_line = "rotation list";
};

std::vector<DisplayCase> display_cases() {
  const std::string fifty_rows = "D:\\SETMODE 50";
  return {
      {"FortyColumns", "svga_s3", {"D:\\SETMODE 40"}, forty_columns_screen(), 1, {8, 24}, false},
      {"FiftyRows", "svga_s3", {fifty_rows}, dos_status_screen(rotated(3), 50), 3, {7, 1}, true},
      // The largest screen model and the longest line at once: the most the heap must hold.
      {"FiftyRowsAndTheLongestLine",
       "svga_s3",
       {fifty_rows},
       dos_status_screen(rotated(3), 50),
       3,
       {7, 1},
       true,
       std::string(32750, 'L')},
      {"Monochrome", "hercules", {}, dos_status_screen(rotated(3)), 7, {7, 1}, true},
  };
}

class DosDisplays : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DosDisplays, ShowTheScreenAtTheirSize) {
  const DisplayCase& c = GetParam();
  const TempDir drive;
  const std::string list = c.first_line + "\r\nA.DAT\r\nB.DAT\r\nC.DAT\r\n";
  drive.write("MERIVOL.CFG", list);
  const FileSet before =
      with(make_files(drive, {"A.DAT", "B.DAT", "C.DAT"}), {{"MERIVOL.CFG", list}});
  DosSession session;
  session.machine = c.machine;
  session.set_up = c.set_up;

  const DosRun run = run_merivol_under_dosbox(drive, session);

  ASSERT_EQ(describe(run.dosbox), "exit code 0") << run.dosbox_output;
  ASSERT_TRUE(run.before && run.after) << "the batch file dumped no screen";
  EXPECT_EQ(run.after->mode, c.mode);
  EXPECT_EQ(files_in(drive), c.rotated ? with(before, {{"A.DAT", "B.DAT contents"},
                                                       {"B.DAT", "C.DAT contents"},
                                                       {"C.DAT", "A.DAT contents"}})
                                       : before);
  EXPECT_EQ(run.after->errorlevel, "0");
  EXPECT_TRUE(cells_match(*run.after, c.screen));
  EXPECT_EQ(to_string(run.after->cursor), to_string(c.cursor));
  EXPECT_EQ(run.after->cursor_shape, run.before->cursor_shape);
}

INSTANTIATE_TEST_SUITE_P(Displays, DosDisplays, ::testing::ValuesIn(display_cases()), case_name);

}  // namespace
}  // namespace merivol::testing
