#include "dos/dosbox_run.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "support/host_tools.h"
#include "support/run_program.h"

namespace merivol::testing {
namespace {

constexpr std::size_t kHeaderSize = 64;

// A session takes under a second; the limit is far below the guard of kChildGuard.
constexpr std::chrono::seconds kSessionLimit{12};
static_assert(kSessionLimit < kChildGuard);

std::uint16_t word_at(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// What SCRDUMP.COM wrote (tests/dos/programs/screen_dump.cpp says how); nothing when it wrote
// nothing.
std::optional<DosScreen> read_dump(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes_stream;
  bytes_stream << in.rdbuf();
  const std::string bytes = bytes_stream.str();
  if (bytes.size() < kHeaderSize) return std::nullopt;
  DosScreen screen;
  screen.columns = word_at(bytes, 0);
  screen.rows = word_at(bytes, 2);
  screen.mode = word_at(bytes, 4);
  screen.cursor = {word_at(bytes, 8) + 1, word_at(bytes, 6) + 1};
  screen.cursor_shape = word_at(bytes, 10);
  const std::uint16_t keys = word_at(bytes, 12);
  for (std::uint16_t k = 0; k < keys && k < 16; ++k) {
    screen.waiting_keys += static_cast<char>(word_at(bytes, 32 + 2 * std::size_t{k}) & 0xFF);
  }
  screen.errorlevel = bytes.substr(16, word_at(bytes, 14));
  const auto size = static_cast<std::size_t>(screen.columns * screen.rows * 2);
  if (bytes.size() < kHeaderSize + size) return std::nullopt;
  const std::string_view cells = std::string_view(bytes).substr(kHeaderSize, size);
  screen.cells.assign(cells.begin(), cells.end());
  return screen;
}

void copy_program(const std::filesystem::path& tools, const std::string& name) {
  std::filesystem::copy_file(dos_build() / name, tools / name);
}

// Every line of the batch file ends in CR LF, as COMMAND.COM wants it.
std::string batch_file(const DosSession& session) {
  std::string text;
  auto line = [&](const std::string& each) { text += each + "\r\n"; };
  line("@echo off");
  line("cls");
  for (const std::string& each : session.set_up) line(each);
  line("D:\\SCRDUMP D:\\BEFORE.DMP -");
  for (const std::string& each : session.just_before) line(each);
  line("D:\\MERIVOL" + session.command_line_rest);
  // "if errorlevel 1" holds for every code from 1 up. Each branch dumps the screen before the
  // batch file writes anything.
  line("if errorlevel 1 goto nonzero");
  for (const std::string& each : session.just_after) line(each);
  line("D:\\SCRDUMP D:\\AFTER.DMP 0");
  line("goto end");
  line(":nonzero");
  for (const std::string& each : session.just_after) line(each);
  line("D:\\SCRDUMP D:\\AFTER.DMP 1");
  line(":end");
  return text;
}

// Headless, silent, an 80386 as the program asks for, nothing DOSBox would keep.
std::string configuration(const DosSession& session, const std::filesystem::path& drive,
                          const std::filesystem::path& tools) {
  std::string text =
      "[sdl]\nfullscreen=false\n"
      "[dosbox]\nmachine=" +
      session.machine +
      "\nmemsize=16\n"
      "[cpu]\ncore=normal\ncputype=386\n"
      "[mixer]\nnosound=true\n"
      "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
      "[sblaster]\nsbtype=none\n"
      "[gus]\ngus=false\n"
      "[autoexec]\n";
  text += "mount c \"" + drive.string() + "\"\n";
  text += "mount d \"" + tools.string() + "\"\n";
  if (session.drive_e) text += "mount e \"" + session.drive_e->string() + "\"\n";
  text += "c:\ncall D:\\RUN.BAT\nexit\n";
  return text;
}

}  // namespace

std::filesystem::path dos_build() { return MERIVOL_DOS_BUILD; }

std::uint8_t DosScreen::character(int row, int column) const {
  return cells.at(static_cast<std::size_t>(((row - 1) * columns + (column - 1)) * 2));
}

std::uint8_t DosScreen::attribute(int row, int column) const {
  return cells.at(static_cast<std::size_t>(((row - 1) * columns + (column - 1)) * 2 + 1));
}

DosRun run_merivol_under_dosbox(const TempDir& drive, const DosSession& session) {
  const TempDir scratch;
  const std::filesystem::path tools = scratch / "tools";
  const std::filesystem::path home = scratch / "home";
  std::filesystem::create_directory(tools);
  std::filesystem::create_directory(home);
  for (const char* name : {"MERIVOL.COM", "SCRDUMP.COM", "BREAKTSR.COM", "SETMODE.COM"}) {
    copy_program(tools, name);
  }
  write_file(tools / "RUN.BAT", batch_file(session));
  write_file(scratch / "dosbox.conf", configuration(session, drive.path(), tools));

  // A program that hangs keeps DOSBox running: timeout(1) ends the session, by itself and
  // before the guard of the test's own wait, which would end timeout alone.
  ChildCommand command;
  command.program = tool("timeout", "coreutils");
  command.arguments = {"--signal=KILL", std::to_string(kSessionLimit.count()),
                       tool("dosbox", "dosbox").string(), "-conf",
                       (scratch / "dosbox.conf").string()};
  command.working_directory = scratch.path();
  command.environment = {
      {"HOME", home.string()}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
  const ProgramRun run = run_without_terminal(command);

  DosRun result;
  result.dosbox = run.exit;
  result.dosbox_output = run.standard_output + run.standard_error;
  result.before = read_dump(tools / "BEFORE.DMP");
  result.after = read_dump(tools / "AFTER.DMP");
  return result;
}

}  // namespace merivol::testing
