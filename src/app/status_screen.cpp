#include "app/status_screen.h"

#include <cstddef>

#include "app/program_counters.h"
#include "app/status_layout.h"

namespace merivol {
namespace {

void put(ConsoleScreen& screen, const status_layout::Piece& piece,
         const call_site::PieceSites& sites) {
  at(sites.locate, [&] { screen.locate(piece.row, piece.column); });
  if (piece.foreground != status_layout::kKeepForeground) {
    at(sites.colors, [&] { screen.set_colors(piece.foreground); });
  }
  screen.print_line(piece.text);
}

template <std::size_t N>
void put_all(ConsoleScreen& screen, const std::array<status_layout::Piece, N>& pieces,
             const std::array<call_site::PieceSites, N>& sites) {
  for (std::size_t k = 0; k < N; ++k) put(screen, pieces[k], sites[k]);
}

}  // namespace

void StatusScreen::draw_status_screen() {
  using namespace status_layout;
  at(call_site::kFirstColors, [&] { screen_.set_colors(kFirstForeground, kBackground); });
  screen_.clear_screen();
  put_all(screen_, kFrame, call_site::kFramePieces);
  // The screen is shown before any file is touched.
  presenter_.present();
}

void StatusScreen::show_outcome(const RunOutcome& outcome) {
  // The end of the process presents this, together with giving the cursor back.
  put_all(screen_, status_layout::outcome_pieces(outcome), call_site::kOutcomePieces);
}

}  // namespace merivol
