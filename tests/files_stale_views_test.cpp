// The removals that put right a step cut off in the middle, on a view that keeps showing what
// it saw first (a FUSE mount of a share, a second or more after a change through another
// mount), through the table of system calls: each removal looks at the name afresh right
// before it, and leaves what another mount put there meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "files/name_lookup.h"
#include "support/case_names.h"
#include "support/system_call_faults.h"
#include "support/temp_dir.h"

namespace merivol {
namespace {

namespace fs = std::filesystem;
using testing::SystemCallFaults;

struct StaleCase {
  const char* label;
  void (*make)();       // the names as the view first saw them
  void (*meanwhile)();  // what another mount did since; nothing: nothing
  bool (*remove)();     // the removal merivol-recover makes
  bool removed;         // whether it removed the name
  const char* name;     // the name it was meant for
  const char* after;    // what that name holds afterwards; nullptr: nothing
};

void PrintTo(const StaleCase& c, std::ostream* out) { *out << c.label; }

void a_claim() {
  testing::write_file("a", "the file");
  testing::write_file("b", "");
}
void two_names_of_one_file() {
  testing::write_file("a", "the file");
  fs::create_hard_link("a", "b");
}
void two_copies() {
  testing::write_file("a", "the file");
  testing::write_file("b", "the file");
}
void b_written() { testing::write_file("b", "theirs"); }
void b_replaced() {
  testing::write_file("theirs", "theirs");
  fs::rename("theirs", "b");
}
void left_alone() {}

bool remove_the_claim() { return remove_claim("b"); }
bool remove_the_second_name() { return remove_second_name("b", "a"); }
bool remove_the_copy() { return remove_identical_copy("b", "a"); }

const StaleCase kStaleCases[] = {
    {"ClaimWritten", a_claim, b_written, remove_the_claim, false, "b", "theirs"},
    {"ClaimReplaced", a_claim, b_replaced, remove_the_claim, false, "b", "theirs"},
    {"ClaimLeftAlone", a_claim, left_alone, remove_the_claim, true, "b", nullptr},
    {"SecondNameReplaced", two_names_of_one_file, b_replaced, remove_the_second_name, false, "b",
     "theirs"},
    {"SecondNameLeftAlone", two_names_of_one_file, left_alone, remove_the_second_name, true, "b",
     nullptr},
    {"CopyReplaced", two_copies, b_replaced, remove_the_copy, false, "b", "theirs"},
    {"CopyLeftAlone", two_copies, left_alone, remove_the_copy, true, "b", nullptr},
};

class StaleView : public ::testing::TestWithParam<StaleCase> {
 protected:
  StaleView() : cwd_(dir_.path()) {}
  testing::TempDir dir_;
  testing::WorkingDirectory cwd_;
};

TEST_P(StaleView, ARemovalLooksAfresh) {
  const StaleCase& c = GetParam();
  c.make();
  SystemCallFaults faults;
  faults.stale_view();
  // What merivol-recover reads the state from, which the view then keeps showing.
  look_up_name("a");
  look_up_name("b");
  c.meanwhile();

  EXPECT_EQ(c.remove(), c.removed);
  if (c.after == nullptr) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(c.name)));
  } else {
    EXPECT_EQ(testing::read_file(c.name), c.after);
  }
  EXPECT_EQ(testing::read_file("a"), "the file");
}

INSTANTIATE_TEST_SUITE_P(Removals, StaleView, ::testing::ValuesIn(kStaleCases), case_name);

}  // namespace
}  // namespace merivol
