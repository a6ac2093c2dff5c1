#include "console/terminal_pen.h"

#include <array>
#include <cstddef>
#include <span>

#include "console/terminal_escapes.h"

namespace merivol {
namespace {

// PC colour bits are 1 blue, 2 green, 4 red; ANSI colour bits are 1 red, 2 green, 4 blue.
constexpr std::array<int, 8> kAnsiOfPcColour{0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kForegroundBase = 30;
constexpr int kBrightForegroundBase = 90;
constexpr int kBackgroundBase = 40;
constexpr int kBlinkOn = 5;
constexpr int kBlinkOff = 25;
constexpr int kReset = 0;

int ansi_of_pc_colour(int colour) { return kAnsiOfPcColour[static_cast<std::size_t>(colour)]; }

int foreground_parameter(TextAttribute a) {
  const int colour = a.foreground();
  return colour < 8 ? kForegroundBase + ansi_of_pc_colour(colour)
                    : kBrightForegroundBase + ansi_of_pc_colour(colour - 8);
}

int background_parameter(TextAttribute a) {
  return kBackgroundBase + ansi_of_pc_colour(a.background());
}

// The parameters of one SGR sequence; at most reset, foreground, background and blink.
class Parameters {
 public:
  void add(int value) { values_[count_++] = value; }
  std::span<const int> values() const { return {values_.data(), count_}; }

 private:
  std::array<int, 4> values_{};
  std::size_t count_ = 0;
};

}  // namespace

void TerminalPen::send(TextAttribute attribute, std::string& out) {
  Parameters parameters;
  if (!known_) {
    // Start from a clean state so that nothing a previous program left (bold, reverse,
    // underline) shows through; blink is then off.
    parameters.add(kReset);
    parameters.add(foreground_parameter(attribute));
    parameters.add(background_parameter(attribute));
    if (attribute.blink()) parameters.add(kBlinkOn);
  } else {
    if (attribute.foreground() != current_.foreground()) {
      parameters.add(foreground_parameter(attribute));
    }
    if (attribute.background() != current_.background()) {
      parameters.add(background_parameter(attribute));
    }
    if (attribute.blink() != current_.blink()) {
      parameters.add(attribute.blink() ? kBlinkOn : kBlinkOff);
    }
  }
  escapes::sgr(parameters.values()).append_to(out);
  known_ = true;
  current_ = attribute;
}

}  // namespace merivol
