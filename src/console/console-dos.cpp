#include "console/console.h"

#include <cstddef>
#include <optional>

#include "console/break_key.h"
#include "dos/far_memory.h"
#include "dos/interrupts.h"

// The display is the PC's text screen, written straight into its memory: the screen model's
// cells are laid out as the display's (character byte, then colour byte), so a frame is one
// copy. The BIOS gives the size, the page, the cursor and its shape.
namespace merivol {
namespace {

using dos::function;
using dos::Registers;

static_assert(sizeof(Cell) == 2 && offsetof(Cell, attribute) == 1);

// The monochrome adapter's text memory (mode 7), and every colour one's.
constexpr std::uint16_t kMonochromeText = 0xB000;
constexpr std::uint16_t kColourText = 0xB800;
constexpr std::uint8_t kMonochromeMode = 7;
// The BIOS's rows before EGA: it kept no count.
constexpr int kRowsWithoutCount = 25;
// Bit 5 of the cursor's start line hides it.
constexpr std::uint16_t kHiddenCursor = 0x2000;

struct Display {
  std::uint16_t segment;
  std::uint16_t offset;  // of the page shown
  std::uint8_t page;
  int rows;
  int columns;
  CursorPosition cursor;
  std::uint16_t cursor_shape;  // start line in the high byte, end line in the low
};

// The display as the BIOS has it now: the mode and its columns (INT 10h AH=0Fh), the rows
// from the BIOS data area, the cursor of the page shown (AH=03h).
Display display_now() {
  Display display{};
  Registers registers;
  registers.ax = function(0x0F);
  dos::video_bios(registers);
  const std::uint8_t mode = dos::low_byte(registers.ax);
  display.columns = dos::high_byte(registers.ax);
  display.page = dos::high_byte(registers.bx);
  const std::uint8_t rows_less_one = dos::far_byte(dos::kBiosData, dos::kBiosRowsLessOne);
  display.rows = rows_less_one == 0 ? kRowsWithoutCount : rows_less_one + 1;
  display.segment = mode == kMonochromeMode ? kMonochromeText : kColourText;
  display.offset = dos::far_word(dos::kBiosData, dos::kBiosPageStart);

  registers = {};
  registers.ax = function(0x03);
  registers.bx = static_cast<std::uint16_t>(display.page << 8);
  dos::video_bios(registers);
  display.cursor = {dos::high_byte(registers.dx) + 1, dos::low_byte(registers.dx) + 1};
  display.cursor_shape = registers.cx;
  return display;
}

void set_cursor_shape(std::uint16_t shape) {
  Registers registers;
  registers.ax = function(0x01);
  registers.cx = shape;
  dos::video_bios(registers);
}

void set_cursor_position(const Display& display, CursorPosition cursor) {
  Registers registers;
  registers.ax = function(0x02);
  registers.bx = static_cast<std::uint16_t>(display.page << 8);
  registers.dx = static_cast<std::uint16_t>((cursor.row - 1) << 8 | (cursor.column - 1));
  dos::video_bios(registers);
}

// The keys waiting in the BIOS's keyboard buffer, read and dropped (INT 16h AH=01h says
// whether one waits, AH=00h takes it).
void discard_waiting_keys() {
  for (;;) {
    Registers registers;
    registers.ax = function(0x01);
    if (dos::keyboard_bios(registers).zero) return;
    registers.ax = function(0x00);
    dos::keyboard_bios(registers);
  }
}

}  // namespace

struct Console::State {
  Display display{};
  std::optional<ConsoleScreen> screen;
  BreakKey break_key;
  bool cursor_shown = false;
  bool handed_over = false;
};

Console::Console() : state_(std::make_unique<State>()) {}
Console::~Console() = default;

void Console::startup() {
  State& s = *state_;
  s.display = display_now();
  s.screen.emplace(s.display.rows, s.display.columns, s.display.cursor, discard_waiting_keys);
  set_cursor_shape(kHiddenCursor);
  s.break_key.watch(s.screen->break_request());
}

void Console::show_cursor() {
  State& s = *state_;
  if (s.cursor_shown) return;
  s.cursor_shown = true;
  set_cursor_shape(s.display.cursor_shape);
}

// The cursor stays where the screen model leaves it; COMMAND.COM writes its prompt from there.
void Console::hand_over() {
  State& s = *state_;
  if (!s.screen || s.handed_over) return;
  s.handed_over = true;
  present();
  set_cursor_position(s.display, s.screen->cursor());
}

void Console::stop_break_watch() { state_->break_key.stop(); }

ConsoleScreen& Console::screen() { return *state_->screen; }

void Console::present() {
  const State& s = *state_;
  const std::span<const Cell> cells = s.screen->cells();
  dos::far_copy_to(s.display.segment, s.display.offset, cells.data(), cells.size_bytes());
}

}  // namespace merivol
