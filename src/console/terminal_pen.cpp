#include "console/terminal_pen.h"

#include <array>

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

int foreground_parameter(TextAttribute a) {
  const int colour = a.foreground();
  return colour < 8 ? kForegroundBase + kAnsiOfPcColour[colour]
                    : kBrightForegroundBase + kAnsiOfPcColour[colour - 8];
}

int background_parameter(TextAttribute a) {
  return kBackgroundBase + kAnsiOfPcColour[a.background()];
}

void add(std::string& parameters, int value) {
  if (!parameters.empty()) parameters += ';';
  parameters += std::to_string(value);
}

}  // namespace

void TerminalPen::change_to(TextAttribute attribute, std::string& out) {
  if (draws_in(attribute)) return;
  std::string parameters;
  if (!known_) {
    // Start from a clean state so that nothing a previous program left (bold, reverse,
    // underline) shows through; blink is then off.
    add(parameters, kReset);
    add(parameters, foreground_parameter(attribute));
    add(parameters, background_parameter(attribute));
    if (attribute.blink()) add(parameters, kBlinkOn);
  } else {
    if (attribute.foreground() != current_.foreground()) {
      add(parameters, foreground_parameter(attribute));
    }
    if (attribute.background() != current_.background()) {
      add(parameters, background_parameter(attribute));
    }
    if (attribute.blink() != current_.blink()) {
      add(parameters, attribute.blink() ? kBlinkOn : kBlinkOff);
    }
  }
  escapes::append_sgr(out, parameters);
  known_ = true;
  current_ = attribute;
}

}  // namespace merivol
