// Every call site of the run sequence, for lists of 2 to 10 files in the default and in a named
// configuration file: the run is made over the scripted file services, each call in turn
// fails, and the error must name the site that the manual's table of call sites gives for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/program_counters.h"
#include "app/run_sequence.h"
#include "app/status_screen.h"
#include "support/printers.h"
#include "support/scripted_file_services.h"

namespace merivol {
namespace {

using testing::FileOperation;
using testing::ScriptedFileServices;
using enum FileOperation;
using Files = std::map<std::string, std::string>;

// The sites as man/merivol.1 ("Call sites") lists them, written out rather than taken from
// the program, so that a wrong number in the program shows.
struct ExpectedCall {
  FileOperation operation;
  ProgramCounter site;
};
using ExpectedCalls = std::vector<ExpectedCall>;

// Looking for MERIVOL.CFG: opening or creating it, its length, then closing it (and deleting
// it when it is empty).
const ExpectedCalls kProbeFindsAList = {{kOpenProbe, 777}, {kFileLength, 797}, {kCloseFile, 841}};
const ExpectedCalls kProbeFindsItEmpty = {
    {kOpenProbe, 777}, {kFileLength, 797}, {kCloseFile, 820}, {kDeleteFile, 831}};

// Opening the configuration file and reading its lines 1 to 3 (entries 1 and 2).
const ExpectedCalls kFirstLines = {{kOpenInput, 865}, {kAtEnd, 872},    {kReadLine, 888},
                                   {kAtEnd, 937},     {kReadLine, 953}, {kAtEnd, 967},
                                   {kAtEnd, 980},     {kReadLine, 996}};

// Lines 4 to 11 (entries 3 to 10): looked for twice, then read. The first look at the line
// after the last entry finds the end of the data and ends the list.
struct LaterLine {
  ProgramCounter ends_list;
  ProgramCounter looking;
  ProgramCounter reading;
};
constexpr LaterLine kLaterLines[] = {
    {1036, 1072, 1088}, {1128, 1141, 1157}, {1197, 1210, 1226}, {1266, 1279, 1295},
    {1335, 1348, 1364}, {1404, 1417, 1433}, {1473, 1486, 1502}, {1542, 1555, 1571},
};

// Step 1 of the rename chain for N = 2 to 10. Step k is 20 x (k - 1) above it; the last step,
// FILONE.TMP to EN, is 19 above step N. The set is held at step 1's site.
constexpr ProgramCounter kStepOne[] = {1626, 1726, 1846, 1986, 2146, 2326, 2526, 2746, 2986};
constexpr ProgramCounter kRenamesDurable = 3200;

ExpectedCalls reading_and_rotating(int n) {
  ExpectedCalls calls = kFirstLines;
  for (int entry = 3; entry <= n; ++entry) {
    const LaterLine& line = kLaterLines[entry - 3];
    calls.insert(calls.end(),
                 {{kAtEnd, line.ends_list}, {kAtEnd, line.looking}, {kReadLine, line.reading}});
  }
  if (n < 10) calls.push_back({kAtEnd, kLaterLines[n - 2].ends_list});

  const ProgramCounter step_one = kStepOne[n - 2];
  calls.push_back({kHoldSet, step_one});
  for (int step = 1; step <= n; ++step) {
    calls.push_back({kRenameFile, step_one + 20 * static_cast<ProgramCounter>(step - 1)});
  }
  calls.push_back({kRenameFile, step_one + 20 * static_cast<ProgramCounter>(n - 1) + 19});
  calls.push_back({kMakeRenamesDurable, kRenamesDurable});
  return calls;
}

ExpectedCalls joined(ExpectedCalls first, const ExpectedCalls& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct CallSiteCase {
  std::string name;
  std::string command_tail;
  Files files;  // before the run
  ExpectedCalls calls;
  RunOutcome outcome;            // of the run in which nothing fails
  Files files_after;             // of that run
  std::vector<std::string> set;  // the names held and then made durable in that run
};

void PrintTo(const CallSiteCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> entry_names(int n) {
  std::vector<std::string> names;
  for (int k = 1; k <= n; ++k) names.push_back(std::string("E").append(std::to_string(k)));
  return names;
}

// `config_name` holding a title and the n entries, and the n files, each with its own contents.
Files list_files(const std::string& config_name, int n) {
  Files files;
  std::string config = "title\r\n";
  for (const std::string& name : entry_names(n)) {
    config += name + "\r\n";
    files[name] = name + " contents";
  }
  files[config_name] = config;
  return files;
}

// The files after a rotation: each entry holds what the one after it held, the last what the
// first held.
Files rotated(Files files, int n) {
  const std::vector<std::string> names = entry_names(n);
  const std::string first = files.at(names.front());
  for (std::size_t k = 0; k + 1 < names.size(); ++k) files[names[k]] = files.at(names[k + 1]);
  files[names.back()] = first;
  return files;
}

// The names a chain of n files gives or takes.
std::vector<std::string> chain_set(int n) {
  std::vector<std::string> names = entry_names(n);
  names.insert(names.begin(), "FILONE.TMP");
  return names;
}

std::vector<CallSiteCase> every_case() {
  std::vector<CallSiteCase> cases = {
      {"MissingDefault", "", {}, kProbeFindsItEmpty, RunOutcome::no_config_file(), {}, {}},
      {"EmptyDefault",
       "",
       {{"MERIVOL.CFG", ""}},
       kProbeFindsItEmpty,
       RunOutcome::no_config_file(),
       {},
       {}},
  };
  for (int n = 2; n <= 10; ++n) {
    const std::string count = std::to_string(n);
    const Files named = list_files("list.cfg", n);
    cases.push_back({"NamedN" + count, "list.cfg", named, reading_and_rotating(n),
                     RunOutcome::rotated(n), rotated(named, n), chain_set(n)});
    const Files by_default = list_files("MERIVOL.CFG", n);
    cases.push_back({"DefaultN" + count, "", by_default,
                     joined(kProbeFindsAList, reading_and_rotating(n)), RunOutcome::rotated(n),
                     rotated(by_default, n), chain_set(n)});
  }
  return cases;
}

class NoPresenter final : public Presenter {
 public:
  void present() override {}
};

// The real status screen on a 25 x 80 screen model.
struct Screen {
  ConsoleScreen model{25, 80};
  NoPresenter presenter;
  StatusScreen view{model, presenter};
};

bool same_screen(const ConsoleScreen& a, const ConsoleScreen& b) {
  return std::ranges::equal(a.cells(), b.cells()) && a.cursor() == b.cursor();
}

std::optional<RunTimeError> run(const CallSiteCase& c, ScriptedFileServices& files,
                                Screen& screen) {
  try {
    run_sequence(c.command_tail, files, screen.view);
  } catch (const RunTimeError& error) {
    return error;
  }
  return std::nullopt;
}

std::vector<FileOperation> operations_of(const std::vector<testing::FileCall>& calls) {
  std::vector<FileOperation> operations;
  for (const auto& call : calls) operations.push_back(call.operation);
  return operations;
}

std::vector<FileOperation> operations_of(const ExpectedCalls& calls) {
  std::vector<FileOperation> operations;
  for (const auto& call : calls) operations.push_back(call.operation);
  return operations;
}

class CallSites : public ::testing::TestWithParam<CallSiteCase> {};

TEST_P(CallSites, UnfailedRunMakesTheseCalls) {
  const CallSiteCase& c = GetParam();
  ScriptedFileServices files{c.files};
  Screen screen;
  EXPECT_EQ(run(c, files, screen), std::nullopt);
  EXPECT_EQ(operations_of(files.calls()), operations_of(c.calls));
  EXPECT_EQ(files.files(), c.files_after);
  for (const testing::FileCall& call : files.calls()) {
    if (call.operation == kHoldSet || call.operation == kMakeRenamesDurable) {
      EXPECT_EQ(call.names, c.set) << ::testing::PrintToString(call);
    }
  }

  Screen shown;
  shown.view.draw_status_screen();
  shown.view.show_outcome(c.outcome);
  EXPECT_TRUE(same_screen(screen.model, shown.model)) << "the screen shows another outcome";
}

TEST_P(CallSites, FailedCallNamesItsSite) {
  const CallSiteCase& c = GetParam();
  constexpr ErrorCode kCode = ErrorCode::kMediaFault;
  Screen drawn;
  drawn.view.draw_status_screen();

  for (std::size_t k = 1; k <= c.calls.size(); ++k) {
    const ExpectedCall& expected = c.calls[k - 1];
    SCOPED_TRACE(::testing::Message()
                 << "call " << k << ": " << ::testing::PrintToString(expected.operation));
    ScriptedFileServices files{c.files};
    files.fail_call(k, kCode);
    Screen screen;
    EXPECT_EQ(run(c, files, screen), (RunTimeError{kCode, expected.site}));
    // The run stops at the failed call, and the fields stay blank.
    EXPECT_EQ(files.calls().size(), k);
    EXPECT_TRUE(same_screen(screen.model, drawn.model)) << "a field was filled in";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryList, CallSites, ::testing::ValuesIn(every_case()),
                         [](const auto& param_info) { return param_info.param.name; });

// The screen's sites as man/merivol.1 gives them: the first set_colors, then a locate and,
// where the colour changes, a set_colors for each piece drawn; then the same for the fields.
// Which of them fails for which screen size is SmallScreen's table (status_screen_test.cpp).
const std::set<ProgramCounter> kScreenSites = {
    305, 331, 350, 361, 376, 387, 402, 413,  428,  441,  452,  467,  480,  491,  506,
    517, 532, 543, 558, 569, 584, 597, 3221, 3232, 3257, 3268, 3293, 3306, 3319, 3330};

// Together the rows and the screen's sites reach every site of the program's table, and no
// other: a site added to the program without a row here fails.
TEST(CallSites, RowsReachEverySiteOfTheProgram) {
  const auto every_site = call_site::every_site();
  const std::set<ProgramCounter> program(every_site.begin(), every_site.end());
  std::set<ProgramCounter> reached = kScreenSites;
  for (const CallSiteCase& c : every_case()) {
    for (const ExpectedCall& call : c.calls) reached.insert(call.site);
  }
  EXPECT_EQ(reached, program);
}

}  // namespace
}  // namespace merivol
