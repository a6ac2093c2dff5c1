#pragma once

namespace merivol {

// How a run that reaches its end shows it.
struct RunOutcome {
  enum class Kind { kRotated, kTooFewFiles, kNoConfigFile };
  Kind kind;
  int rotated_count = 0;  // 2 to 10 when kind is kRotated

  static constexpr RunOutcome rotated(int n) { return {Kind::kRotated, n}; }
  static constexpr RunOutcome too_few_files() { return {Kind::kTooFewFiles}; }
  static constexpr RunOutcome no_config_file() { return {Kind::kNoConfigFile}; }
  friend constexpr bool operator==(const RunOutcome&, const RunOutcome&) = default;
};

// The screen as the run sequence drives it: drawn once at the start, completed once at
// the end.
class StatusView {
 public:
  virtual ~StatusView() = default;
  virtual void draw_status_screen() = 0;
  virtual void show_outcome(const RunOutcome& outcome) = 0;
};

}  // namespace merivol
