// The process edges of the Windows build: the start checks, the error mode that keeps device
// failures from prompting, and text written to a standard stream.
#include <windows.h>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace merivol
