/*
 * Runs the run sequence on real files while a view notes in a RecordedRun what it was told to
 * show; a RunTimeError ends up in the same record.
 */
#include "support/recorded_run.h"

#include "app/run_sequence.h"
#include "files/system_file_services.h"

namespace merivol::testing {
namespace {

class RecordingView final : public StatusView {
 public:
  explicit RecordingView(RecordedRun& run) : run_(run) {}
  void draw_status_screen() override { run_.screen_drawn = true; }
  void show_outcome(const RunOutcome& outcome) override { run_.outcome = outcome; }

 private:
  RecordedRun& run_;
};

}  // namespace

RecordedRun run_with_real_files(std::string_view command_tail) {
  RecordedRun run;
  SystemFileServices files;
  RecordingView view{run};
  try {
    run_sequence(command_tail, files, view);
  } catch (const RunTimeError& error) {
    run.error = error;
  }
  // Reached after a caught error too, so files a failed run left open are closed.
  files.close_all();
  return run;
}

}  // namespace merivol::testing
