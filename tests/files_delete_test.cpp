/*
 * Checks which names SystemFileServices::delete_file removes and which failure code it raises for
 * the others. Each test gets a fresh temporary directory as its current directory, so relative
 * names resolve inside it, and then looks at the disk to see what is left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "errors/failure.h"
#include "files/system_file_services.h"
#include "support/case_names.h"
#include "support/failure_code.h"
#include "support/temp_dir.h"

namespace merivol {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

using testing::failure_code;

// A current directory holding a plain file, a hidden file, a read-only file and a
// subdirectory with a hidden file of its own.
class DeleteTest : public ::testing::Test {
 protected:
  DeleteTest() : cwd_(dir_.path()) {
    dir_.write("f", "f");
    dir_.write(".hidden", "h");
    dir_.write("ro", "r");
    // Replaces the whole mode, leaving no write bit. POSIX unlink looks at the directory's
    // permissions, not the file's, so the refusal expected for this file cannot come from unlink
    // alone.
    fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory(dir_ / "sub");
    dir_.write("sub/.hidden", "s");
  }

  // Declared before cwd_, whose initialiser reads its path: members are built in declaration
  // order.
  testing::TempDir dir_;
  testing::WorkingDirectory cwd_;
  SystemFileServices files_;
};

struct DeleteFailureCase {
  const char* label;
  std::string name;
  unsigned code;
};

// The s suffix keeps all three characters of the NulByte name. As a plain literal it would end at
// the NUL and name the existing file f.
const DeleteFailureCase kDeleteFailures[] = {
    {"Missing", "missing", 53}, {"MissingDirectory", "nodir/f", 76},
    {"Hidden", ".hidden", 53},  {"HiddenInDirectory", "sub/.hidden", 53},
    {"ReadOnly", "ro", 75},     {"Directory", "sub", 53},
    {"NulByte", "f\0x"s, 64},
};

class DeleteFailureTest : public DeleteTest,
                          public ::testing::WithParamInterface<DeleteFailureCase> {};

TEST_P(DeleteFailureTest, RaisesItsCodeAndDeletesNothing) {
  EXPECT_EQ(failure_code([&] { files_.delete_file(GetParam().name); }), GetParam().code);
  for (const char* name : {"f", ".hidden", "ro", "sub", "sub/.hidden"}) {
    EXPECT_TRUE(dir_.exists(name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, DeleteFailureTest, ::testing::ValuesIn(kDeleteFailures), case_name);

TEST_F(DeleteTest, DeletesAFileGivenWithOrWithoutADirectory) {
  dir_.write("sub/g", "g");
  files_.delete_file("f");
  files_.delete_file((dir_ / "sub/g").string());
  EXPECT_FALSE(dir_.exists("f"));
  EXPECT_FALSE(dir_.exists("sub/g"));
}

TEST_F(DeleteTest, AnEmptyReadOnlyFileLeftByAProbeCannotBeDeleted) {
  dir_.write("empty", "");
  fs::permissions(dir_ / "empty", fs::perms::owner_read);
  files_.open_probe("empty", 1);
  EXPECT_EQ(files_.file_length(1), 0u);
  // Number 1 is closed first, so the 75 below is raised with no probe still open on the file.
  files_.close_file(1);
  EXPECT_EQ(failure_code([&] { files_.delete_file("empty"); }), 75u);
  EXPECT_TRUE(dir_.exists("empty"));
}

}  // namespace
}  // namespace merivol
