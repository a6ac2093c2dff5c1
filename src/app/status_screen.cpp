#include "app/status_screen.h"

#include "app/status_layout.h"

namespace merivol {
namespace {

void put(ConsoleScreen& screen, const status_layout::Piece& piece) {
  at(piece.locate_site, [&] { screen.locate(piece.row, piece.column); });
  if (piece.foreground != status_layout::kKeepForeground) {
    at(piece.colors_site, [&] { screen.set_colors(piece.foreground); });
  }
  screen.print_line(piece.text);
}

}  // namespace

void StatusScreen::draw_status_screen() {
  using namespace status_layout;
  at(kFirstColorsSite, [&] { screen_.set_colors(kFirstForeground, kBackground); });
  screen_.clear_screen();
  for (const Piece& piece : kFrame) put(screen_, piece);
  // The screen is shown before any file is touched.
  presenter_.present();
}

void StatusScreen::show_outcome(const RunOutcome& outcome) {
  // The end of the process presents this, together with giving the cursor back.
  for (const auto& piece : status_layout::outcome_pieces(outcome)) put(screen_, piece);
}

}  // namespace merivol
