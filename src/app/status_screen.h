#pragma once

#include "app/run_outcome.h"
#include "console/console_screen.h"
#include "console/presenter.h"

namespace merivol {

// The program's one screen: a banner, a double-lined frame and three labelled fields,
// drawn once and filled in once.
class StatusScreen final : public StatusView {
 public:
  StatusScreen(ConsoleScreen& screen, Presenter& presenter)
      : screen_(screen), presenter_(presenter) {}

  void draw_status_screen() override;
  void show_outcome(const RunOutcome& outcome) override;

 private:
  ConsoleScreen& screen_;
  Presenter& presenter_;
};

}  // namespace merivol
