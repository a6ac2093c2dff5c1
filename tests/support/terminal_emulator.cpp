#include "support/terminal_emulator.h"

#include <vterm.h>

#include <cstdint>
#include <string>

namespace merivol::testing {
namespace {

// The ANSI colour order has red in bit 0 and blue in bit 2; the PC order has them swapped.
int pc_colour_of_ansi_index(int index) {
  return (index & 0b1010) | ((index & 0b0001) << 2) | ((index & 0b0100) >> 2);
}

bool same_rgb(const VTermColor& a, const VTermColor& b) {
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

// libvterm keeps a colour as it was set: as a palette index (SGR 30-37, 90-97, 38;5;n), as
// RGB (38;2;r;g;b) or as the terminal default (SGR 39/49). An RGB colour counts when it is
// exactly one of the 16 palette entries.
int pc_colour(const VTermState* state, VTermColor colour) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return kNoPcColour;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    return pc_colour_of_ansi_index(colour.indexed.idx);
  }
  vterm_state_convert_color_to_rgb(state, &colour);
  for (int index = 0; index < 16; ++index) {
    VTermColor entry;
    vterm_state_get_palette_color(state, index, &entry);
    if (same_rgb(colour, entry)) return pc_colour_of_ansi_index(index);
  }
  return kNoPcColour;
}

void append_utf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

std::string glyph_text(const VTermScreenCell& cell) {
  if (cell.chars[0] == 0) return " ";
  std::string text;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    // The right half of a double-width glyph holds no character of its own.
    if (cell.chars[i] == static_cast<std::uint32_t>(-1)) break;
    append_utf8(text, cell.chars[i]);
  }
  return text;
}

int on_settermprop(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE) {
    static_cast<TerminalEmulator*>(user)->on_cursor_visible(value->boolean != 0);
  }
  return 1;
}

int on_damage(VTermRect, void* user) {
  static_cast<TerminalEmulator*>(user)->on_damage();
  return 1;
}

void on_output(const char* bytes, size_t length, void* user) {
  static_cast<TerminalEmulator*>(user)->on_reply(std::string_view(bytes, length));
}

const VTermScreenCallbacks kScreenCallbacks = {
    .damage = on_damage,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = on_settermprop,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

}  // namespace

TerminalEmulator::TerminalEmulator(int rows, int columns,
                                   std::function<void(std::string_view)> reply)
    : rows_(rows),
      columns_(columns),
      reply_(std::move(reply)),
      vterm_(vterm_new(rows, columns), vterm_free) {
  vterm_set_utf8(vterm_.get(), 1);
  vterm_output_set_callback(vterm_.get(), on_output, this);
  VTermScreen* screen = vterm_obtain_screen(vterm_.get());
  // Like xterm: a program that switches to the alternate screen and back at its end leaves
  // nothing of its drawing on the screen the user sees.
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_set_callbacks(screen, &kScreenCallbacks, this);
  vterm_screen_reset(screen, 1);
  cursor_was_hidden_ = false;
  drew_before_cursor_hidden_ = false;
}

TerminalEmulator::~TerminalEmulator() = default;

void TerminalEmulator::feed(std::string_view bytes) {
  vterm_input_write(vterm_.get(), bytes.data(), bytes.size());
}

void TerminalEmulator::on_cursor_visible(bool visible) {
  cursor_visible_ = visible;
  if (!visible) cursor_was_hidden_ = true;
}

void TerminalEmulator::on_damage() {
  if (!cursor_was_hidden_) drew_before_cursor_hidden_ = true;
}

void TerminalEmulator::on_reply(std::string_view bytes) {
  if (reply_) reply_(bytes);
}

ScreenSnapshot TerminalEmulator::snapshot() const {
  VTermScreen* screen = vterm_obtain_screen(vterm_.get());
  const VTermState* state = vterm_obtain_state(vterm_.get());
  ScreenSnapshot snapshot(rows_, columns_);
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{.row = row - 1, .col = column - 1}, &cell);
      // libvterm keeps the pen's colours; reverse video shows them swapped.
      const VTermColor& shown_foreground = cell.attrs.reverse ? cell.bg : cell.fg;
      const VTermColor& shown_background = cell.attrs.reverse ? cell.fg : cell.bg;
      snapshot.cell(row, column) = ScreenCell{
          .text = glyph_text(cell),
          .foreground = pc_colour(state, shown_foreground),
          .background = pc_colour(state, shown_background),
          .blink = cell.attrs.blink != 0,
      };
    }
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(state, &cursor);
  snapshot.cursor = {cursor.row + 1, cursor.col + 1};
  snapshot.cursor_visible = cursor_visible_;
  return snapshot;
}

}  // namespace merivol::testing
