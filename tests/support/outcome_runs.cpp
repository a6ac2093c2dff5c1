/*
 * Builds the file sets, configuration texts and expected results that table-driven tests compare a
 * run against. The numbered names feed the numbered file sets, where shift 0 gives the state
 * before a rotation and shift 1 the state after it. The case functions combine such sets with a
 * configuration file that stays unchanged.
 */
#include "support/outcome_runs.h"

#include "support/status_picture.h"

namespace merivol::testing {

std::vector<std::string> numbered_names(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    names.push_back((i < 10 ? "F0" : "F") + std::to_string(i) + ".DAT");
  }
  return names;
}

FileSet numbered_files(int count, int shift) {
  const auto names = numbered_names(count);
  FileSet files;
  for (int i = 0; i < count; ++i) {
    // The remainder wraps the end of the list round to its start: with count 10 and shift 1,
    // F01.DAT holds "2" and F10.DAT holds (9 + 1) % 10 + 1, which is "1".
    files[names[static_cast<std::size_t>(i)]] = std::to_string((i + shift) % count + 1);
  }
  return files;
}

// The case functions below read these constants when called, so a call from another source file's
// static initializer could find them not yet constructed.
const std::string kThreeFileConfig = config_file({"A.DAT", "B.DAT", "C.DAT"});
const FileSet kThreeFiles = {{"A.DAT", "a"}, {"B.DAT", "b"}, {"C.DAT", "c"}};
const FileSet kThreeFilesRotated = {{"A.DAT", "b"}, {"B.DAT", "c"}, {"C.DAT", "a"}};

std::vector<OutcomeCase> outcome_cases() {
  // Line 12 names an existing file that must not take part.
  std::vector<std::string> twelve_lines = numbered_names(10);
  twelve_lines.push_back("F11.DAT");
  const std::string ten_config = config_file(twelve_lines);
  return {
      {"RotatedThree",
       {},
       with(kThreeFiles, {{"MERIVOL.CFG", kThreeFileConfig}}),
       rotated(3),
       with(kThreeFilesRotated, {{"MERIVOL.CFG", kThreeFileConfig}})},
      {"RotatedTenFromANamedList",
       {"ten.cfg"},
       with(numbered_files(10, 0), {{"ten.cfg", ten_config}, {"F11.DAT", "11"}}),
       rotated(10),
       with(numbered_files(10, 1), {{"ten.cfg", ten_config}, {"F11.DAT", "11"}})},
      {"TooFewFiles",
       {},
       {{"MERIVOL.CFG", config_file({"ONLY.DAT"})}, {"ONLY.DAT", "only"}},
       too_few_files(),
       {{"MERIVOL.CFG", config_file({"ONLY.DAT"})}, {"ONLY.DAT", "only"}}},
      // The default file is created by the probe and deleted again.
      {"NoConfigFile", {}, {}, no_config_file(), {}},
  };
}

std::vector<ErrorLineCase> error_line_cases() {
  const std::string two_files = config_file({"ONE.DAT", "TWO.DAT"});
  // Serves as both the files before and the files after, since this run must leave everything as
  // it was, FILONE.TMP's content included.
  const FileSet taken =
      with(kThreeFiles, {{"MERIVOL.CFG", kThreeFileConfig}, {"FILONE.TMP", "left over"}});
  return {
      {"SecondFileMissing",
       {},
       {{"MERIVOL.CFG", two_files}, {"ONE.DAT", "one"}},
       "Error 53 at pgm-ctr: 1646",
       {{"MERIVOL.CFG", two_files}, {"FILONE.TMP", "one"}}},
      {"NamedConfigFileMissing", {"NOPE.CFG"}, {}, "Error 53 at pgm-ctr: 865", {}},
      {"TemporaryNameInUse", {}, taken, "Error 58 at pgm-ctr: 1726", taken},
  };
}

}  // namespace merivol::testing
