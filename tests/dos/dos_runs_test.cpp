// MERIVOL.COM under DOSBox, one DOSBox run per case: the files it leaves, byte for byte, every
// cell of the display (character and colour), the cursor, visible again as it was before the
// run, and ERRORLEVEL 0 after every end.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos_screen.h"
#include "dos/dosbox_run.h"
#include "support/case_names.h"
#include "support/file_set.h"
#include "support/outcome_runs.h"
#include "support/status_picture.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

// "A.DAT" to "J.DAT": DOS names, upper case as DOS keeps them.
std::vector<std::string> dat_names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.push_back(std::string(1, static_cast<char>('A' + i)) + ".DAT");
  return names;
}

// Each name holding "<name> contents".
FileSet contents_of(const std::vector<std::string>& names) {
  FileSet files;
  for (const std::string& name : names) files[name] = name + " contents";
  return files;
}

// The files after one complete rotation of `names`: each holds what the next one held.
FileSet rotated_once(const std::vector<std::string>& names) {
  FileSet files;
  for (std::size_t k = 0; k < names.size(); ++k) {
    files[names[k]] = names[(k + 1) % names.size()] + " contents";
  }
  return files;
}

const std::string kLongestLine(32750, 'L');

struct DosCase {
  std::string name;
  FileSet files;                  // on C: before the run; a name with a / is in a directory
  std::string command_line_rest;  // after D:\MERIVOL on the batch file's line
  FileSet files_after;
  std::vector<Paint> outcome;  // painted over the frame: the fields, or the error line
  ScreenPosition cursor;
  bool drive_e = false;  // E: holds E.DAT
};

std::vector<DosCase> dos_cases() {
  const auto two = dat_names(2);
  const auto three = dat_names(3);
  const auto ten = dat_names(10);
  const std::string list_of_two = config_file(two);
  const std::string list_of_three = config_file(three);
  const std::string list_of_ten = config_file(ten);
  const ScreenPosition below_the_frame{7, 1};
  std::vector<DosCase> cases = {
      {"RotationOfTwo", with(contents_of(two), {{"MERIVOL.CFG", list_of_two}}), "",
       with(rotated_once(two), {{"MERIVOL.CFG", list_of_two}}), rotated(2), below_the_frame},
      {"RotationOfThree", with(contents_of(three), {{"MERIVOL.CFG", list_of_three}}), "",
       with(rotated_once(three), {{"MERIVOL.CFG", list_of_three}}), rotated(3), below_the_frame},
      {"RotationOfTen", with(contents_of(ten), {{"MERIVOL.CFG", list_of_ten}}), "",
       with(rotated_once(ten), {{"MERIVOL.CFG", list_of_ten}}), rotated(10), below_the_frame},
      // MERIVOL.CFG is made by the probe and deleted again.
      {"NoConfigFile", contents_of(two), "", contents_of(two), no_config_file(), below_the_frame},
      {"EmptyConfigFile", with(contents_of(two), {{"MERIVOL.CFG", ""}}), "", contents_of(two),
       no_config_file(), below_the_frame},
      {"OneFileOnly", with(contents_of(two), {{"MERIVOL.CFG", config_file({"A.DAT"})}}), "",
       with(contents_of(two), {{"MERIVOL.CFG", config_file({"A.DAT"})}}), too_few_files(),
       below_the_frame},
      {"LineFeedsAlone", with(contents_of(three), {{"MERIVOL.CFG", "list\nA.DAT\nB.DAT\nC.DAT\n"}}),
       "", with(contents_of(three), {{"MERIVOL.CFG", "list\nA.DAT\nB.DAT\nC.DAT\n"}}),
       too_few_files(), below_the_frame},
      {"ListNamedAfterBlanks", with(contents_of(three), {{"LIST.CFG", list_of_three}}),
       "     LIST.CFG", with(rotated_once(three), {{"LIST.CFG", list_of_three}}), rotated(3),
       below_the_frame},
      // Line 1 comes back whole, and reading goes on right after it.
      {"LongestLine",
       with(contents_of(two), {{"LIST.CFG", kLongestLine + "\r\nA.DAT\r\nB.DAT\r\n"}}), " LIST.CFG",
       with(rotated_once(two), {{"LIST.CFG", kLongestLine + "\r\nA.DAT\r\nB.DAT\r\n"}}), rotated(2),
       below_the_frame},
      {"LineOneByteTooLong",
       with(contents_of(two), {{"LIST.CFG", kLongestLine + "L\r\nA.DAT\r\nB.DAT\r\n"}}),
       " LIST.CFG",
       with(contents_of(two), {{"LIST.CFG", kLongestLine + "L\r\nA.DAT\r\nB.DAT\r\n"}}),
       {error_line(15, 888)},
       {8, 25}},
      // Held whole as the first name, beside the second: the rename refuses it as too long.
      {"LongestLineAsAName",
       with(contents_of(two), {{"LIST.CFG", "list\r\n" + kLongestLine + "\r\nB.DAT\r\n"}}),
       " LIST.CFG",
       with(contents_of(two), {{"LIST.CFG", "list\r\n" + kLongestLine + "\r\nB.DAT\r\n"}}),
       {error_line(64, 1626)},
       {8, 26}},
      {"NameWithAsterisk",
       with(contents_of(two), {{"MERIVOL.CFG", config_file({"A*.DAT", "B.DAT"})}}),
       "",
       with(contents_of(two), {{"MERIVOL.CFG", config_file({"A*.DAT", "B.DAT"})}}),
       {error_line(64, 1626)},
       {8, 26}},
      {"NamedListInMissingDirectory",
       contents_of(two),
       " NODIR\\LIST.CFG",
       contents_of(two),
       {error_line(76, 865)},
       {8, 25}},
      {"NamedListIsADirectory",
       with(contents_of(two), {{"SUB/X.DAT", "x"}}),
       " SUB",
       with(contents_of(two), {{"SUB/X.DAT", "x"}}),
       {error_line(75, 865)},
       {8, 25}},
      // The probe tries reading and writing, writing, then reading, and each is refused.
      {"DefaultListIsADirectory",
       with(contents_of(two), {{"MERIVOL.CFG/X.DAT", "x"}}),
       "",
       with(contents_of(two), {{"MERIVOL.CFG/X.DAT", "x"}}),
       {error_line(75, 777)},
       {8, 25}},
      // Character devices, as DOS's IOCTL tells them after the open: nothing waits on them.
      {"NullDevice", contents_of(two), " NUL", contents_of(two), {error_line(54, 865)}, {8, 25}},
      {"ConsoleDevice", contents_of(two), " CON", contents_of(two), {error_line(54, 865)}, {8, 25}},
      {"PrinterDevice", contents_of(two), " PRN", contents_of(two), {error_line(54, 865)}, {8, 25}},
      {"SerialDevice", contents_of(two), " AUX", contents_of(two), {error_line(54, 865)}, {8, 25}},
      // The device names the file services know by themselves, with their colon.
      {"PrinterDeviceName",
       contents_of(two),
       " LPT1:",
       contents_of(two),
       {error_line(54, 865)},
       {8, 25}},
      {"KeyboardDeviceName",
       contents_of(two),
       " KYBD:",
       contents_of(two),
       {error_line(54, 872)},
       {8, 25}},
      {"FirstFileOnAnotherDrive",
       with(contents_of({"B.DAT"}), {{"MERIVOL.CFG", config_file({"E:\\E.DAT", "B.DAT"})}}),
       "",
       with(contents_of({"B.DAT"}), {{"MERIVOL.CFG", config_file({"E:\\E.DAT", "B.DAT"})}}),
       {error_line(74, 1626)},
       {8, 26},
       true},
      // The screen does not go to standard output: the file gets nothing.
      {"StandardOutputRedirected", with(contents_of(three), {{"MERIVOL.CFG", list_of_three}}),
       " > OUT.TXT", with(rotated_once(three), {{"MERIVOL.CFG", list_of_three}, {"OUT.TXT", ""}}),
       rotated(3), below_the_frame},
      // Two names of 32,750 bytes do not fit the segment's heap together.
      {"TwoLongestLines",
       with(contents_of(two),
            {{"LIST.CFG", "list\r\n" + kLongestLine + "\r\n" + kLongestLine + "\r\n"}}),
       " LIST.CFG",
       with(contents_of(two),
            {{"LIST.CFG", "list\r\n" + kLongestLine + "\r\n" + kLongestLine + "\r\n"}}),
       {error_line(7, 996)},
       {8, 24}},
  };
  // The cases every host shows the same: the cursor stays right after the error line.
  for (const ErrorLineCase& c : error_line_cases()) {
    std::string rest;
    for (const std::string& argument : c.arguments) rest += " " + argument;
    const int after_the_line = static_cast<int>(c.error_line.size()) + 1;
    cases.push_back(
        {c.name, c.before, rest, c.after, {Paint{8, 1, c.error_line, 7}}, {8, after_the_line}});
  }
  return cases;
}

class DosRuns : public ::testing::TestWithParam<DosCase> {};

TEST_P(DosRuns, LeaveTheFilesAndTheDisplay) {
  const DosCase& c = GetParam();
  const TempDir drive;
  write_files(drive, c.files);
  const TempDir drive_e;
  DosSession session;
  session.command_line_rest = c.command_line_rest;
  if (c.drive_e) {
    drive_e.write("E.DAT", "E.DAT contents");
    session.drive_e = drive_e.path();
  }

  const DosRun run = run_merivol_under_dosbox(drive, session);

  ASSERT_EQ(describe(run.dosbox), "exit code 0") << run.dosbox_output;
  ASSERT_TRUE(run.before && run.after) << "the batch file dumped no screen";
  EXPECT_EQ(files_under(drive.path()), c.files_after);
  if (c.drive_e) {
    EXPECT_EQ(files_in(drive_e), (FileSet{{"E.DAT", "E.DAT contents"}}));
  }
  EXPECT_EQ(run.after->errorlevel, "0");
  EXPECT_TRUE(cells_match(*run.after, dos_status_screen(c.outcome)));
  EXPECT_EQ(to_string(run.after->cursor), to_string(c.cursor));
  EXPECT_EQ(run.after->cursor_shape, run.before->cursor_shape) << "visible again, as it was";
}

INSTANTIATE_TEST_SUITE_P(Cases, DosRuns, ::testing::ValuesIn(dos_cases()), case_name);

}  // namespace
}  // namespace merivol::testing
