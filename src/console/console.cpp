/*
 * Keeps the screen model in memory at 25 rows by 80 columns without displaying it; startup() must
 * run before screen(), which dereferences the optional.
 */
#include "console/console.h"

#include <optional>

namespace merivol {

struct Console::State {
  std::optional<ConsoleScreen> screen;
};

Console::Console() : state_(std::make_unique<State>()) {}
Console::~Console() = default;

void Console::startup() { state_->screen.emplace(25, 80); }
void Console::shutdown() {}
void Console::stop_break_watch() {}
ConsoleScreen& Console::screen() { return *state_->screen; }
void Console::present() {}

}  // namespace merivol
