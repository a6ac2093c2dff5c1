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

// An empty optional means there is nothing to refuse, so this passes only on a host that the start
// checks accept.
TEST(WindowsStartChecks, ThisHostPasses) { EXPECT_EQ(start_refusal_on_this_host(), std::nullopt); }

struct ErrorModeCase {
  const char* name;
  // The process's error mode when begin() is called, which end() must bring back.
  UINT before;
};

class DeviceFailures : public ::testing::TestWithParam<ErrorModeCase> {};

TEST_P(DeviceFailures, NeverPromptDuringTheRunAndThePreviousModeComesBack) {
  // The error mode belongs to the whole process, so it is kept here and put back before the
  // checks; later tests would otherwise run with this case's mode.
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
  // For NoFaultBox, begin() must add its two bits to SEM_NOGPFAULTERRORBOX instead of replacing
  // it.
  EXPECT_EQ(during & GetParam().before, GetParam().before) << "the process's own bits stay";
  // AlreadyQuiet shows why the old value has to be restored whole: merely clearing the bits that
  // begin() sets would leave 0 here instead of SEM_FAILCRITICALERRORS.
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
  // CREATE_NEW fails if the file already exists, so the bytes read back can only come from this
  // write. Share mode 0 keeps others from opening the file until the handle is closed, hence
  // CloseHandle before read_file.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  write_windows_text(file, GetParam().text);
  CloseHandle(file);
  EXPECT_EQ(testing::read_file(path), GetParam().bytes);
}

// Refusal has no line feed and must gain no line ending. In Lines the empty line counts too:
// "\n\n" becomes "\r\n\r\n". The three glyph bytes of FrameGlyphs pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, WindowsText,
    ::testing::Values(TextCase{"Refusal", "No DOS 2.0+", "No DOS 2.0+"},
                      TextCase{"Lines", "merivol 1.1.0\n\nline\n", "merivol 1.1.0\r\n\r\nline\r\n"},
                      TextCase{"Empty", "", ""},
                      TextCase{"FrameGlyphs", "\xE2\x95\x92\n", "\xE2\x95\x92\r\n"}),
    case_name);

// A program started as cmd starts it for a typed line: the command line is the line as typed,
// beginning with the short program token ("merivol list.cfg"), and the program is found on
// PATH, either by cmd, which names the file it found, or by the system's own search. The tail
// must come from that line whole, wherever it lies in memory.
enum class Start { kNamedAsCmdFoundIt, kFoundOnPathBySystem };

struct CommandLineRun {
  const char* name;
  const char* program;  // the build's program to start: MERIVOL_BINARY or MERIVOL_RECOVER_BINARY
  Start start;
  std::wstring command_line;
  // Whether A and B end up with each other's contents; if not, both must stay untouched.
  bool rotates;
  std::string output_begins;  // what its standard output begins with
};

void PrintTo(const CommandLineRun& c, std::ostream* out) { *out << c.name; }

// Everything a pipe gives until its last writer has closed it.
std::string drain(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  // ReadFile fails once the pipe is empty and every write handle is closed, which ends the loop.
  // The count is passed to append because the buffer has no terminator.
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

// PATH of this process, which the system's search reads, with `directory` first; the previous
// value comes back when the object goes.
class PathWith {
 public:
  explicit PathWith(const std::filesystem::path& directory) {
    wchar_t buffer[32767];
    const DWORD length = GetEnvironmentVariableW(L"PATH", buffer, 32767);
    // On success the length excludes the terminator and is below the buffer size; 0 means there
    // was no value to read, and a larger number is the size needed, with nothing usable in the
    // buffer.
    had_ = length > 0 && length < 32767;
    if (had_) saved_.assign(buffer, length);
    const std::wstring path = directory.wstring() + (had_ ? L";" + saved_ : L"");
    SetEnvironmentVariableW(L"PATH", path.c_str());
  }
  // A null value deletes the variable, so a PATH that was not there before does not remain as an
  // empty one.
  ~PathWith() { SetEnvironmentVariableW(L"PATH", had_ ? saved_.c_str() : nullptr); }
  PathWith(const PathWith&) = delete;
  PathWith& operator=(const PathWith&) = delete;

 private:
  bool had_ = false;
  std::wstring saved_;
};

class ProgramCommandLine : public ::testing::TestWithParam<CommandLineRun> {};

TEST_P(ProgramCommandLine, TakesTheTailOfTheLineAsTyped) {
  const CommandLineRun& c = GetParam();
  testing::TempDir dir;
  dir.write("list.cfg", "list\r\nA\r\nB\r\n");
  dir.write("A", "a");
  dir.write("B", "b");
  // Absolute, because the child starts in another directory and neither the PATH entry nor the
  // program name may depend on the current one.
  const std::filesystem::path program = std::filesystem::absolute(c.program);
  const PathWith path(program.parent_path());

  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherited, 0));
  // Both ends were created inheritable; the child needs only the write end.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  // Both streams share the pipe, so an error message also appears in the failure text.
  startup.hStdError = write_end;
  // CreateProcessW may write into its command line buffer, so it gets a copy it can change.
  std::wstring command_line = c.command_line;
  PROCESS_INFORMATION process{};
  // With a program named, the first token is only text, so C:\tools\MERIVOL.EXE need not exist.
  // With null, the system searches for that token.
  const bool started = CreateProcessW(
      c.start == Start::kNamedAsCmdFoundIt ? program.c_str() : nullptr, command_line.data(),
      nullptr, nullptr, TRUE, 0, nullptr, dir.path().c_str(), &startup, &process);
  // This must come before drain: while this process holds a write end, the pipe never reports its
  // end.
  CloseHandle(write_end);
  if (!started) CloseHandle(read_end);
  ASSERT_TRUE(started) << "error " << GetLastError();
  // Reading comes before waiting, since a child blocked on a full pipe would never exit.
  const std::string output = drain(read_end);
  CloseHandle(read_end);
  // A timeout of 20 seconds is recorded without leaving the test, so the handles below are still
  // closed.
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  // An empty output_begins compares "" with "" and so accepts any output.
  EXPECT_EQ(output.substr(0, c.output_begins.size()), c.output_begins) << output;
  EXPECT_EQ(dir.read("A"), c.rotates ? "b" : "a");
  EXPECT_EQ(dir.read("B"), c.rotates ? "a" : "b");
}

constexpr const char* kUsage = "Usage: merivol [CONFIG-FILE]";

// The lines without a blank before the switch name their program, because a search would take
// "merivol/?" whole as the name to find.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProgramCommandLine,
    ::testing::Values(
        CommandLineRun{"ListAsCmdStartsIt", MERIVOL_BINARY, Start::kNamedAsCmdFoundIt,
                       L"merivol list.cfg", true, ""},
        CommandLineRun{"ListFoundOnPath", MERIVOL_BINARY, Start::kFoundOnPathBySystem,
                       L"merivol list.cfg", true, ""},
        CommandLineRun{"ListAfterBlanks", MERIVOL_BINARY, Start::kFoundOnPathBySystem,
                       L"merivol    list.cfg", true, ""},
        CommandLineRun{"SwitchRightAfterTheName", MERIVOL_BINARY, Start::kNamedAsCmdFoundIt,
                       L"merivol/?", false, kUsage},
        CommandLineRun{"SwitchAfterABlank", MERIVOL_BINARY, Start::kNamedAsCmdFoundIt,
                       L"merivol /?", false, kUsage},
        CommandLineRun{"SwitchFoundOnPath", MERIVOL_BINARY, Start::kFoundOnPathBySystem,
                       L"merivol /?", false, kUsage},
        CommandLineRun{"PathThenSwitch", MERIVOL_BINARY, Start::kNamedAsCmdFoundIt,
                       L"C:\\tools\\MERIVOL.EXE/?", false, kUsage},
        CommandLineRun{"RecoverAsCmdStartsIt", MERIVOL_RECOVER_BINARY, Start::kNamedAsCmdFoundIt,
                       L"merivol-recover list.cfg", false, "Nothing to recover"},
        CommandLineRun{"RecoverFoundOnPath", MERIVOL_RECOVER_BINARY, Start::kFoundOnPathBySystem,
                       L"merivol-recover list.cfg", false, "Nothing to recover"},
        CommandLineRun{"RecoverSwitch", MERIVOL_RECOVER_BINARY, Start::kNamedAsCmdFoundIt,
                       L"merivol-recover/?", false, "Usage: merivol-recover"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace merivol
