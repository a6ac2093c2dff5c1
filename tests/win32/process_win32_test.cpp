// The process edges of the Windows build: the start checks, the error mode that keeps device
// failures from prompting, and text written to a standard stream.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "console/text_stream-win32.h"
#include "files/device_failures.h"
#include "process/start_checks.h"
#include "support/case_names.h"
#include "support/temp_dir.h"

namespace merivol {
namespace {

TEST(WindowsStartChecks, ThisHostPasses) { EXPECT_EQ(start_refusal_on_this_host(), std::nullopt); }

struct ErrorModeCase {
  const char* name;
  UINT before;
};

class DeviceFailures : public ::testing::TestWithParam<ErrorModeCase> {};

TEST_P(DeviceFailures, NeverPromptDuringTheRunAndThePreviousModeComesBack) {
  const UINT saved = GetErrorMode();
  SetErrorMode(GetParam().before);
  DeviceFailureHandling handling;
  handling.begin();
  const UINT during = GetErrorMode();
  handling.end();
  const UINT after = GetErrorMode();
  SetErrorMode(saved);

  EXPECT_EQ(during & SEM_FAILCRITICALERRORS, static_cast<UINT>(SEM_FAILCRITICALERRORS));
  EXPECT_EQ(during & SEM_NOOPENFILEERRORBOX, static_cast<UINT>(SEM_NOOPENFILEERRORBOX));
  EXPECT_EQ(during & GetParam().before, GetParam().before) << "the process's own bits stay";
  EXPECT_EQ(after, GetParam().before);
}

INSTANTIATE_TEST_SUITE_P(Modes, DeviceFailures,
                         ::testing::Values(ErrorModeCase{"Default", 0},
                                           ErrorModeCase{"NoFaultBox", SEM_NOGPFAULTERRORBOX},
                                           ErrorModeCase{"AlreadyQuiet", SEM_FAILCRITICALERRORS}),
                         case_name);

struct TextCase {
  const char* name;
  std::string text;
  std::string bytes;
};

class WindowsText : public ::testing::TestWithParam<TextCase> {};

TEST_P(WindowsText, EndsEveryLineWithCarriageReturnAndLineFeed) {
  testing::TempDir dir;
  const std::filesystem::path path = dir / "out.txt";
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  write_windows_text(file, GetParam().text);
  CloseHandle(file);
  EXPECT_EQ(testing::read_file(path), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WindowsText,
    ::testing::Values(TextCase{"Refusal", "No DOS 2.0+", "No DOS 2.0+"},
                      TextCase{"Lines", "merivol 1.1.0\n\nline\n", "merivol 1.1.0\r\n\r\nline\r\n"},
                      TextCase{"Empty", "", ""},
                      TextCase{"FrameGlyphs", "\xE2\x95\x92\n", "\xE2\x95\x92\r\n"}),
    case_name);

// The command line as cmd hands it over when a switch follows the program name with no blank
// ("merivol/?"): the switch is the tail, as COMMAND.COM split it, so it asks for help and
// rotates nothing. (What the program writes to a handle it inherits does not reach the file
// under wine, so the files tell.)
struct CommandLineRun {
  const char* name;
  std::wstring command_line;
  bool rotates;
};

void PrintTo(const CommandLineRun& c, std::ostream* out) { *out << c.name; }

class ProgramCommandLine : public ::testing::TestWithParam<CommandLineRun> {};

TEST_P(ProgramCommandLine, SplitsTheSwitchFromTheName) {
  testing::TempDir dir;
  dir.write("MERIVOL.CFG", "list\r\nA\r\nB\r\n");
  dir.write("A", "a");
  dir.write("B", "b");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring command_line = GetParam().command_line;
  PROCESS_INFORMATION process{};
  const std::filesystem::path program = std::filesystem::absolute(MERIVOL_BINARY);
  ASSERT_TRUE(CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, dir.path().c_str(), &startup, &process));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  EXPECT_EQ(dir.read("A"), GetParam().rotates ? "b" : "a");
  EXPECT_EQ(dir.read("B"), GetParam().rotates ? "a" : "b");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramCommandLine,
    ::testing::Values(CommandLineRun{"SwitchRightAfterTheName", L"merivol/?", false},
                      CommandLineRun{"SwitchAfterABlank", L"merivol /?", false},
                      CommandLineRun{"PathThenSwitch", L"C:\\tools\\MERIVOL.EXE/?", false},
                      CommandLineRun{"NoTail", L"merivol", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace merivol
