// The scripted file services stand in for the real ones in the call-site table: here the same
// configuration file and files go through the run sequence over each, and both must give the
// outcome or the error line a user sees, and leave the same files behind.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/run_sequence.h"
#include "support/file_set.h"
#include "support/printers.h"
#include "support/recorded_run.h"
#include "support/scripted_file_services.h"

namespace merivol {
namespace {

using testing::FileSet;
using enum ErrorCode;

// Every case sets either the outcome or the error. The empty one is compared as well, so a run
// that both shows an outcome and fails does not pass.
struct AgreementCase {
  const char* name;
  std::string command_tail;
  FileSet files;  // before the run, the configuration file among them
  std::optional<RunOutcome> outcome;
  std::optional<RunTimeError> error;
};

// GoogleTest finds this by argument lookup and prints the name of a failing case instead of the
// bytes of the struct.
void PrintTo(const AgreementCase& c, std::ostream* out) { *out << c.name; }

// Must stay above the table: objects in one file are initialised in order, and the table's entries
// copy from this set.
const FileSet kAB = {{"a", "a contents"}, {"b", "b contents"}};

// The first line of the configuration, "t" in the cases, does not count as a file: "t", "a", "b"
// rotates 2.
FileSet with_list(const std::string& config) { return testing::with(kAB, {{"list.cfg", config}}); }

const AgreementCase kAgreementCases[] = {
    {"CrLfLines", "list.cfg", with_list("t\r\na\r\nb\r\n"), RunOutcome::rotated(2), {}},
    {"CarriageReturnsAlone", "list.cfg", with_list("t\ra\rb\r"), RunOutcome::rotated(2), {}},
    {"LineFeedsAloneMakeOneLine",
     "list.cfg",
     with_list("t\na\nb\n"),
     RunOutcome::too_few_files(),
     {}},
    {"NoLineEndAtTheEnd", "list.cfg", with_list("t\r\na\r\nb"), RunOutcome::rotated(2), {}},
    {"MarkerEndsTheData",
     "list.cfg",
     with_list("t\r\na\r\nb\x1A"
               "c\r\n"),
     RunOutcome::rotated(2),
     {}},
    {"EmptyLineEndsTheList",
     "list.cfg",
     with_list("t\r\na\r\n\r\nb\r\n"),
     RunOutcome::too_few_files(),
     {}},
    {"EmptyFile", "list.cfg", with_list(""), RunOutcome::too_few_files(), {}},
    // Read whole, the longest line is then too long a name for the rename.
    {"LongestLineIsWhole",
     "list.cfg",
     with_list("t\r\n" + std::string(32750, 'a') + "\r\nb\r\n"),
     {},
     RunTimeError{kBadFileName, 1626}},
    {"LineTooLong",
     "list.cfg",
     with_list("t\r\n" + std::string(32751, 'a') + "\r\nb\r\n"),
     {},
     RunTimeError{kLineTooLong, 953}},
    {"MissingConfigFile", "none.cfg", kAB, {}, RunTimeError{kFileNotFound, 865}},
    {"MissingListedFile",
     "list.cfg",
     {{"a", "a contents"}, {"list.cfg", "t\r\na\r\nb\r\n"}},
     {},
     RunTimeError{kFileNotFound, 1646}},
    {"TemporaryNameTaken",
     "list.cfg",
     testing::with(with_list("t\r\na\r\nb\r\n"), {{"FILONE.TMP", "left behind"}}),
     {},
     RunTimeError{kNewNameInUse, 1626}},
    {"MissingDefaultIsMadeAndDeleted", "", kAB, RunOutcome::no_config_file(), {}},
    {"EmptyDefaultIsDeleted",
     "",
     testing::with(kAB, {{"MERIVOL.CFG", ""}}),
     RunOutcome::no_config_file(),
     {}},
    {"DefaultWithAList",
     "",
     testing::with(kAB, {{"MERIVOL.CFG", "t\r\na\r\nb\r\n"}}),
     RunOutcome::rotated(2),
     {}},
};

// Keeps the outcome last shown and draws nothing. It stays empty when the run throws before
// showing one.
class OutcomeOnly final : public StatusView {
 public:
  void draw_status_screen() override {}
  void show_outcome(const RunOutcome& outcome) override { outcome_ = outcome; }
  std::optional<RunOutcome> outcome_;
};

class ScriptedFiles : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(ScriptedFiles, DoWhatTheRealFilesDo) {
  const AgreementCase& c = GetParam();

  testing::TempDir dir;
  testing::write_files(dir, c.files);
  testing::RecordedRun real;
  {
    testing::WorkingDirectory cwd{dir.path()};
    real = testing::run_with_real_files(c.command_tail);
  }
  // The scripted files have no host, so the two agree on what the error line shows.
  if (real.error) real.error->host_error = kNoHostError;
  EXPECT_EQ(real.outcome, c.outcome) << "real files";
  EXPECT_EQ(real.error, c.error) << "real files";

  testing::ScriptedFileServices scripted{c.files};
  OutcomeOnly view;
  std::optional<RunTimeError> error;
  try {
    run_sequence(c.command_tail, scripted, view);
  } catch (const RunTimeError& failure) {
    error = failure;
  }
  EXPECT_EQ(view.outcome_, c.outcome) << "scripted files";
  EXPECT_EQ(error, c.error) << "scripted files";
  EXPECT_EQ(scripted.files(), testing::files_in(dir));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptedFiles, ::testing::ValuesIn(kAgreementCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace merivol
