// The keyboard while MERIVOL.COM runs, under DOSBox, which cannot press a key headless:
// BREAKTSR.COM (tests/dos/programs/press_break.cpp) stands in for the user at a DOS call of
// the run, typing keys and pressing Ctrl+Break as the BIOS passes it on (INT 1Bh), or making
// the call DOS makes when it sees Ctrl+C (INT 23h).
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

struct KeyboardCase {
  std::string name;
  std::string press;  // BREAKTSR's command tail: at which call, what, which keys
  std::vector<Paint> outcome;
  ScreenPosition cursor;
  std::string keys_left;  // in the BIOS keyboard buffer after the run
};

const KeyboardCase kKeyboardCases[] = {
    // The chain is never cut: the break is acted on at the first line of the outcome, which
    // is not written, and the keys typed meanwhile are gone.
    {"BreakDuringTheChain", "56 B xyz", {}, {4, 36}, ""},
    {"BreakWhileTheListIsRead", "3F B ab", {}, {4, 36}, ""},
    // Without a break the keys stay for whatever reads the keyboard next.
    {"KeysTypedDuringTheChainStay", "56 K xyz", rotated(3), {7, 1}, "xyz"},
    // DOS's own handling of Ctrl+C would end the program in the middle of the chain.
    {"CtrlCEndsNothing", "56 C", rotated(3), {7, 1}, ""},
};

class DosKeyboard : public ::testing::TestWithParam<KeyboardCase> {};

TEST_P(DosKeyboard, LeavesTheChainWholeAndTheDisplayAsDrawn) {
  const KeyboardCase& c = GetParam();
  const TempDir drive;
  const std::string list = config_file({"A.DAT", "B.DAT", "C.DAT"});
  drive.write("MERIVOL.CFG", list);
  make_files(drive, {"A.DAT", "B.DAT", "C.DAT"});
  DosSession session;
  session.just_before = {"D:\\BREAKTSR " + c.press};

  const DosRun run = run_merivol_under_dosbox(drive, session);

  ASSERT_EQ(describe(run.dosbox), "exit code 0") << run.dosbox_output;
  ASSERT_TRUE(run.before && run.after) << "the batch file dumped no screen";
  EXPECT_EQ(files_in(drive), (FileSet{{"MERIVOL.CFG", list},
                                      {"A.DAT", "B.DAT contents"},
                                      {"B.DAT", "C.DAT contents"},
                                      {"C.DAT", "A.DAT contents"}}));
  EXPECT_EQ(run.after->errorlevel, "0");
  EXPECT_TRUE(cells_match(*run.after, dos_status_screen(c.outcome)));
  EXPECT_EQ(to_string(run.after->cursor), to_string(c.cursor));
  EXPECT_EQ(run.after->cursor_shape, run.before->cursor_shape);
  EXPECT_EQ(run.after->waiting_keys, c.keys_left);
}

INSTANTIATE_TEST_SUITE_P(Keys, DosKeyboard, ::testing::ValuesIn(kKeyboardCases), case_name);

}  // namespace
}  // namespace merivol::testing
