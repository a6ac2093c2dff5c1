// merivol-recover's host edge on the Windows file system, with real files: what a name
// designates (names matched without regard to case, backslash paths, hard links), the removal
// of a second name, and whole recoveries in this process through merivol's file services.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/name_lookup.h"
#include "files/system_file_services.h"
#include "recover/recover_command.h"
#include "recover/recovery_run.h"
#include "support/file_set.h"
#include "support/temp_dir.h"

namespace merivol {
namespace {

namespace fs = std::filesystem;

class RecoverFiles : public ::testing::Test {
 protected:
  RecoverFiles() : cwd_(dir_.path()) { fs::create_directory(dir_ / "sub"); }

  testing::TempDir dir_;
  testing::WorkingDirectory cwd_;
};

TEST_F(RecoverFiles, LookUpTellsEntriesAndFiles) {
  dir_.write("a.txt", "a");
  dir_.write("sub/b.txt", "b");
  ASSERT_TRUE(CreateHardLinkW((dir_ / "c.txt").c_str(), (dir_ / "a.txt").c_str(), nullptr));

  const NameLookup a = look_up_name("a.txt");
  ASSERT_TRUE(a.file.has_value());
  EXPECT_FALSE(a.empty_file);
  // One entry however it is spelt; a second name is another entry of the same file.
  EXPECT_EQ(look_up_name(".\\A.TXT").entry, a.entry);
  EXPECT_EQ(entry_identity(".\\A.TXT"), entry_identity("a.txt"));
  EXPECT_EQ(entry_identity("MISSING.TXT"), entry_identity("missing.txt"));
  EXPECT_TRUE(one_entry("A.TXT", "a.txt"));
  EXPECT_FALSE(one_entry("c.txt", "a.txt"));
  EXPECT_EQ(look_up_name("sub\\..\\a.txt").entry, a.entry);
  EXPECT_EQ(look_up_name("c.txt").file, a.file);
  EXPECT_NE(look_up_name("c.txt").entry, a.entry);
  EXPECT_NE(look_up_name("sub\\b.txt").file, a.file);
  // Free: no entry, or no directory for it.
  EXPECT_FALSE(look_up_name("missing.txt").file.has_value());
  EXPECT_FALSE(look_up_name("nodir\\a.txt").file.has_value());
  EXPECT_TRUE(look_up_name("sub").file.has_value());
}

TEST_F(RecoverFiles, SecondNameIsRemovedOnlyWhileItIsOne) {
  dir_.write("a.txt", "a");
  dir_.write("other.txt", "other");
  ASSERT_TRUE(CreateHardLinkW((dir_ / "c.txt").c_str(), (dir_ / "a.txt").c_str(), nullptr));

  EXPECT_FALSE(remove_second_name("other.txt", "a.txt"));  // another file
  EXPECT_FALSE(remove_second_name("A.TXT", "a.txt"));      // one entry, spelt two ways
  EXPECT_FALSE(remove_second_name("missing.txt", "a.txt"));
  EXPECT_TRUE(remove_second_name("c.txt", "a.txt"));
  EXPECT_FALSE(dir_.exists("c.txt"));
  EXPECT_EQ(dir_.read("a.txt"), "a");
  // The file has one name left, which is no second name of anything.
  EXPECT_FALSE(remove_second_name("a.txt", "a.txt"));
  EXPECT_EQ(testing::files_in(dir_), (testing::FileSet{{"a.txt", "a"}, {"other.txt", "other"}}));
}

class Lines final : public recover::RecoverOutput {
 public:
  void line(std::string_view text) override { out += std::string(text) + "\n"; }
  void error(std::string_view text) override { err += std::string(text) + "\n"; }
  std::string out;
  std::string err;
};

int recover_with(std::string_view tail, Lines& lines) {
  SystemFileServices files;
  const int status = recover::run_recovery(recover::parse_recover_command(tail), files, lines);
  files.close_all();
  return status;
}

const char* const kList = "list\r\nA.TXT\r\nB.TXT\r\nC.TXT\r\n";

// A run of three cut short after step 2, its names in another case than the list's.
testing::FileSet after_step_2() {
  return {{"MERIVOL.CFG", kList}, {"FILONE.TMP", "a"}, {"a.txt", "b"}, {"c.txt", "c"}};
}

TEST_F(RecoverFiles, FinishAndUndoAcrossCaseAndWithMoveCommands) {
  for (const auto& [name, contents] : after_step_2()) dir_.write(name, contents);

  Lines report;
  EXPECT_EQ(recover_with("", report), recover::kSetNotWhole);
  EXPECT_NE(report.out.find("stopped after step 2 of 4."), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("  move /-Y \"C.TXT\" \"B.TXT\"\n"), std::string::npos) << report.out;

  Lines undo;
  EXPECT_EQ(recover_with("--undo", undo), recover::kSetWhole) << undo.err;
  EXPECT_EQ(undo.out.find("move /-Y \"A.TXT\" \"B.TXT\"\nmove /-Y \"FILONE.TMP\" \"A.TXT\"\n"), 0u)
      << undo.out;
  const testing::FileSet restored = testing::files_in(dir_);
  EXPECT_EQ(restored.size(), 4u);
  EXPECT_FALSE(dir_.exists("FILONE.TMP"));
  EXPECT_EQ(dir_.read("A.TXT"), "a");
  EXPECT_EQ(dir_.read("B.TXT"), "b");
  EXPECT_EQ(dir_.read("C.TXT"), "c");
}

TEST_F(RecoverFiles, ForeignTemporaryIsRefused) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "FILONE.TMP"}) dir_.write(name, name);
  dir_.write("MERIVOL.CFG", kList);
  const testing::FileSet before = testing::files_in(dir_);

  Lines finish;
  EXPECT_EQ(recover_with("--finish", finish), recover::kSetNotWhole);
  EXPECT_NE(finish.err.find("was not left by a run of merivol"), std::string::npos) << finish.err;
  // The way out as cmd writes it.
  EXPECT_NE(finish.err.find("move it out of the way (move /-Y \"FILONE.TMP\" \"OTHER-NAME\")"),
            std::string::npos)
      << finish.err;
  EXPECT_EQ(testing::files_in(dir_), before);
}

}  // namespace
}  // namespace merivol
