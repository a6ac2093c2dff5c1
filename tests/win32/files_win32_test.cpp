// The file services on the Windows file system, with real files: attributes, names matched
// without regard to case, backslash paths, devices, other processes' handles and locks, and the
// error code each refusal of the system becomes.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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

constexpr DWORD kHidden = FILE_ATTRIBUTE_HIDDEN;
constexpr DWORD kSystem = FILE_ATTRIBUTE_SYSTEM;
constexpr DWORD kReadOnly = FILE_ATTRIBUTE_READONLY;

// Adds to the attributes the file already has, so bits such as the archive bit survive. An ASSERT
// in a helper only leaves the helper: the fixture's constructor would go on, but googletest does
// not run the test body after a fatal failure there.
void add_attributes(const fs::path& path, DWORD attributes) {
  const DWORD now = GetFileAttributesW(path.c_str());
  ASSERT_NE(now, INVALID_FILE_ATTRIBUTES) << path;
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), now | attributes)) << path;
}

// A missing file gives INVALID_FILE_ATTRIBUTES, which has each bit set, so a masked result would
// look hidden, system and read-only at once. Check for it before concluding that an attribute is
// present.
DWORD attributes_of(const fs::path& path) { return GetFileAttributesW(path.c_str()); }

// Every entry under `dir` with its contents ("<dir>" for a directory), named with the case the
// directory holds.
std::map<std::string, std::string> tree_of(const fs::path& dir) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    // generic_string() separates with forward slashes, so the file in the subdirectory has the key
    // "sub/inner.cfg" although the tests pass "sub\\inner.cfg" to the services.
    std::string name = fs::relative(entry.path(), dir).generic_string();
    tree[name] = entry.is_directory() ? "<dir>" : testing::read_file(entry.path());
  }
  return tree;
}

// Another handle on a file, as another program holds it, shared as `share` says.
class HeldFile {
 public:
  // A share of 0 lets nobody else open the file while this object lives. The file must exist
  // already, since OPEN_EXISTING creates nothing.
  HeldFile(const fs::path& path, DWORD share)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
  }
  ~HeldFile() { CloseHandle(handle_); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  HANDLE handle_;
};

// A current directory holding plain, hidden, system and read-only files and a subdirectory.
class WindowsFiles : public ::testing::Test {
 protected:
  // cwd_ is built from dir_'s path, so dir_ must stay declared before it. Members go in reverse
  // order, which ends files_ before the directory its files are in.
  WindowsFiles() : cwd_(dir_.path()) {
    dir_.write("list.cfg", "title\r\nA\r\nB\r\n");
    dir_.write("HIDDEN.CFG", "");
    dir_.write("SYSTEM.CFG", "");
    dir_.write("READONLY.CFG", "");
    fs::create_directory(dir_ / "sub");
    dir_.write("sub/inner.cfg", "inner\r\n");
    // Attributes come after all the writes, because a read-only file can no longer be opened for
    // writing.
    add_attributes(dir_ / "HIDDEN.CFG", kHidden);
    add_attributes(dir_ / "SYSTEM.CFG", kSystem);
    add_attributes(dir_ / "READONLY.CFG", kReadOnly);
    // Taken last, so that it holds the finished layout: six entries, namely four files at the top,
    // "sub" and "sub/inner.cfg". It records names and contents but no attributes, so a test that
    // cares about those has to read them itself.
    start_tree_ = tree_of(dir_.path());
  }
  ~WindowsFiles() override {
    // The temporary directory's removal cannot take read-only files.
    for (const char* name : {"READONLY.CFG", "moved.cfg"}) {
      // The result is ignored because a test leaves at most one of these names on the read-only
      // file. "moved.cfg" is the name the ReadOnlyFile rename case gives it; a new case that moves
      // the file elsewhere needs its new name in this list.
      SetFileAttributesW((dir_ / name).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }

  testing::TempDir dir_;
  testing::WorkingDirectory cwd_;
  SystemFileServices files_;
  std::map<std::string, std::string> start_tree_;
};

struct NameCase {
  const char* label;
  std::string name;
  unsigned code;
};

// ---------------------------------------------------------------------------------------
// delete_file: looks among entries that are not hidden, not system and not directories.

class DeleteRefused : public WindowsFiles, public ::testing::WithParamInterface<NameCase> {};

// The code alone would not show a file deleted before the error was raised, so the whole tree is
// compared as well.
TEST_P(DeleteRefused, RaisesItsCodeAndDeletesNothing) {
  EXPECT_EQ(failure_code([&] { files_.delete_file(GetParam().name); }), GetParam().code);
  EXPECT_EQ(tree_of(dir_.path()), start_tree_);
}

// A name the search passes over counts as missing, hence 53 for hidden and system files and for a
// directory. The read-only file is found and the system then refuses to delete it, which gives 75.
// A path whose directory does not exist gives 76.
INSTANTIATE_TEST_SUITE_P(Names, DeleteRefused,
                         ::testing::Values(NameCase{"Missing", "missing.cfg", 53},
                                           NameCase{"MissingDirectory", "nodir\\list.cfg", 76},
                                           NameCase{"Hidden", "HIDDEN.CFG", 53},
                                           NameCase{"HiddenInOtherCase", "hidden.cfg", 53},
                                           NameCase{"System", "SYSTEM.CFG", 53},
                                           NameCase{"ReadOnly", "READONLY.CFG", 75},
                                           NameCase{"Directory", "sub", 53}),
                         case_name);

TEST_F(WindowsFiles, DeleteFindsANameInAnyCaseAndThroughBackslashPaths) {
  files_.delete_file("LIST.CFG");
  files_.delete_file("sub\\INNER.CFG");
  EXPECT_FALSE(dir_.exists("list.cfg"));
  EXPECT_FALSE(dir_.exists("sub/inner.cfg"));
}

// The run's check of an empty default configuration file, on a hidden one: the probe opens
// it, and the delete then does not find it.
TEST_F(WindowsFiles, AHiddenEmptyFileIsProbedButNotDeleted) {
  // The file is closed before the delete, so the 53 comes from the hidden attribute and not from a
  // handle of our own. The file is still there afterwards: opened for input, it is at its end at
  // once.
  files_.open_probe("HIDDEN.CFG", 1);
  EXPECT_EQ(files_.file_length(1), 0u);
  files_.close_file(1);
  EXPECT_EQ(failure_code([&] { files_.delete_file("HIDDEN.CFG"); }), 53u);
  files_.open_input("HIDDEN.CFG", 1);
  EXPECT_TRUE(files_.at_end(1));
  EXPECT_EQ(tree_of(dir_.path()), start_tree_);
}

// ---------------------------------------------------------------------------------------
// open_probe and open_input.

TEST_F(WindowsFiles, ProbeCreatesAMissingFileEmptyAndWithoutAttributes) {
  files_.open_probe("NEW.CFG", 1);
  EXPECT_EQ(files_.file_length(1), 0u);
  files_.close_file(1);
  const DWORD attributes = attributes_of(dir_ / "NEW.CFG");
  // Without this check a file that was never created would reach the mask below as a value with
  // all bits set and fail there with a misleading message.
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & (kHidden | kSystem | kReadOnly), 0u);
  EXPECT_EQ(dir_.read("NEW.CFG"), "");
}

// Opening succeeds although the file cannot be written, so a successful probe does not mean that
// the delete after it will work.
TEST_F(WindowsFiles, ProbeOpensAReadOnlyFileAndTheDeleteIsRefused) {
  files_.open_probe("READONLY.CFG", 1);
  EXPECT_EQ(files_.file_length(1), 0u);
  files_.close_file(1);
  EXPECT_EQ(failure_code([&] { files_.delete_file("READONLY.CFG"); }), 75u);
}

// The same name gives 53 in delete_file, whose search leaves directories out; the probe tries to
// open the directory and is refused.
TEST_F(WindowsFiles, ProbeOfADirectoryIsAccessDenied) {
  EXPECT_EQ(failure_code([&] { files_.open_probe("sub", 1); }), 75u);
}

class InputRefused : public WindowsFiles, public ::testing::WithParamInterface<NameCase> {};

// Asking for the length of number 1 must raise 52, which shows that the failed open did not leave
// the number taken.
TEST_P(InputRefused, RaisesItsCodeAndLeavesTheNumberFree) {
  EXPECT_EQ(failure_code([&] { files_.open_input(GetParam().name, 1); }), GetParam().code);
  EXPECT_EQ(failure_code([&] { files_.file_length(1); }), 52u);
}

// "list.cfg\\x" gives 76 because a file stands where the path needs a directory. Device names give
// 54 in either case of letters, a wildcard 64. A character that Windows does not allow in names
// gives 76 here, whereas rename_file answers 53 for such an existing name.
INSTANTIATE_TEST_SUITE_P(
    Names, InputRefused,
    ::testing::Values(NameCase{"Missing", "missing.cfg", 53},
                      NameCase{"MissingDirectory", "nodir\\list.cfg", 76},
                      NameCase{"FileAsDirectory", "list.cfg\\x", 76},
                      NameCase{"Directory", "sub", 75}, NameCase{"NulDevice", "NUL", 54},
                      NameCase{"NulDeviceInLowerCase", "nul", 54},
                      NameCase{"ConsoleDevice", "CON", 54}, NameCase{"DosNullDevice", "NULL:", 54},
                      NameCase{"Wildcard", "*.cfg", 64}, NameCase{"QuotedName", "\"list.cfg\"", 76},
                      NameCase{"NameWithAPipe", "list|cfg", 76}),
    case_name);

struct OpenCase {
  const char* label;
  std::string name;
  std::string first_line;
};

class InputOpened : public WindowsFiles, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(InputOpened, ReadsTheFile) {
  files_.open_input(GetParam().name, 1);
  EXPECT_EQ(files_.read_line(1), GetParam().first_line);
}

INSTANTIATE_TEST_SUITE_P(Names, InputOpened,
                         ::testing::Values(OpenCase{"AsWritten", "list.cfg", "title"},
                                           OpenCase{"OtherCase", "LIST.CFG", "title"},
                                           OpenCase{"BackslashPath", "sub\\inner.cfg", "inner"},
                                           OpenCase{"SlashPath", "sub/INNER.CFG", "inner"},
                                           OpenCase{"DotDotPath", "sub\\..\\list.cfg", "title"},
                                           // The system drops trailing blanks and dots.
                                           OpenCase{"TrailingBlanks", "list.cfg  ", "title"},
                                           OpenCase{"TrailingDot", "list.cfg.", "title"}),
                         case_name);

TEST_F(WindowsFiles, InputOpensAFileGivenWithItsDriveAndFullPath) {
  const std::string full = (dir_ / "sub" / "inner.cfg").string();
  // The test needs a path that begins with a drive letter, so a temporary directory on a network
  // share stops it here.
  ASSERT_EQ(full[1], ':');
  files_.open_input(full, 1);
  EXPECT_EQ(files_.read_line(1), "inner");
}

// Name bytes are in the OEM code page: 0x82 is é in code page 437.
TEST_F(WindowsFiles, NameBytesAreInTheOemCodePage) {
  // The bytes below mean é only in code page 437; under another one the test stops here and does
  // not look for the wrong name.
  ASSERT_EQ(GetOEMCP(), 437u);
  // Created through a wide name, so the file's real name does not depend on the conversion being
  // tested.
  testing::write_file(dir_.path() / L"\u00e9t\u00e9.cfg", "summer\r\n");
  files_.open_input("\x82t\x82.cfg", 1);
  EXPECT_EQ(files_.read_line(1), "summer");
  // Number 1 is still open, hence number 2. The probe creates the file, which shows that names are
  // converted for creation as well as for lookup.
  files_.open_probe("\x82", 2);
  files_.close_file(2);
  EXPECT_TRUE(fs::exists(dir_.path() / L"\u00e9"));
}

TEST_F(WindowsFiles, AFileAnotherProgramHoldsUnsharedIsASharingViolation) {
  {
    // The inner block closes this handle before the tree is compared; with it open, tree_of could
    // not read list.cfg.
    const HeldFile held(dir_ / "list.cfg", 0);
    EXPECT_EQ(failure_code([&] { files_.open_input("list.cfg", 1); }), 70u);
    EXPECT_EQ(failure_code([&] { files_.open_probe("list.cfg", 1); }), 70u);
    EXPECT_EQ(failure_code([&] { files_.rename_file("list.cfg", "new.cfg"); }), 70u);
  }
  EXPECT_EQ(tree_of(dir_.path()), start_tree_);
}

// Our own handle stands in nobody's way: the open configuration file can be renamed, as the
// chain may do when the list names it.
TEST_F(WindowsFiles, TheOpenConfigurationFileCanStillBeRenamed) {
  // The line is read only after the rename: the handle follows the file, not the name it was
  // opened by.
  files_.open_input("list.cfg", 1);
  files_.rename_file("list.cfg", "moved.cfg");
  EXPECT_EQ(files_.read_line(1), "title");
  EXPECT_TRUE(dir_.exists("moved.cfg"));
}

// ---------------------------------------------------------------------------------------
// rename_file: looks among all entries and never replaces one.

struct RenameRefusedCase {
  const char* label;
  std::string existing;
  std::string new_name;
  unsigned code;
};

class RenameRefused : public WindowsFiles,
                      public ::testing::WithParamInterface<RenameRefusedCase> {};

TEST_P(RenameRefused, RaisesItsCodeAndChangesNothing) {
  const RenameRefusedCase& c = GetParam();
  EXPECT_EQ(failure_code([&] { files_.rename_file(c.existing, c.new_name); }), c.code);
  EXPECT_EQ(tree_of(dir_.path()), start_tree_);
}

// The existing name is judged first: "missing.cfg" onto itself gives 53, while "list.cfg" onto
// itself gives 58. A missing directory gives 53 in the existing name but 76 in the new one. Hidden
// files, system files and directories all count as names in use, unlike in delete_file.
INSTANTIATE_TEST_SUITE_P(
    Names, RenameRefused,
    ::testing::Values(
        RenameRefusedCase{"NewNameExists", "list.cfg", "HIDDEN.CFG", 58},
        RenameRefusedCase{"NewNameExistsInOtherCase", "list.cfg", "system.cfg", 58},
        RenameRefusedCase{"NewNameIsADirectory", "list.cfg", "SUB", 58},
        RenameRefusedCase{"DirectoryOntoAFile", "sub", "list.cfg", 58},
        RenameRefusedCase{"ExistingMissing", "missing.cfg", "new.cfg", 53},
        RenameRefusedCase{"ExistingInMissingDirectory", "nodir\\list.cfg", "new.cfg", 53},
        RenameRefusedCase{"ExistingWithAPipe", "list|cfg", "new.cfg", 53},
        RenameRefusedCase{"NewNameInMissingDirectory", "list.cfg", "nodir\\new.cfg", 76},
        RenameRefusedCase{"NewNameWithAQuote", "list.cfg", "new\".cfg", 76},
        // Onto its own entry the system would rename in place; the name is in use, by itself.
        RenameRefusedCase{"OntoItself", "list.cfg", "list.cfg", 58},
        RenameRefusedCase{"OntoItselfInOtherCase", "list.cfg", "LIST.CFG", 58},
        RenameRefusedCase{"OntoItselfByAnotherPath", "list.cfg", "sub\\..\\list.cfg", 58},
        RenameRefusedCase{"MissingOntoItself", "missing.cfg", "missing.cfg", 53}),
    case_name);

struct RenameCase {
  const char* label;
  std::string existing;
  std::string new_name;
  // A key of start_tree_, so it takes the directory's case and forward slashes: "LIST.CFG" as the
  // existing name goes with "list.cfg" here. A string that is not a key makes at() throw.
  std::string moved;      // the entry that moves, as the directory lists it
  std::string listed_as;  // how the directory lists the new name
  DWORD attributes;       // that the moved entry keeps
};

class RenameDone : public WindowsFiles, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameDone, MovesTheEntryWithItsAttributesAndNothingElse) {
  const RenameCase& c = GetParam();
  const std::string contents = start_tree_.at(c.moved);
  files_.rename_file(c.existing, c.new_name);
  auto tree = tree_of(dir_.path());
  ASSERT_EQ(tree.count(c.listed_as), 1u) << c.listed_as;
  EXPECT_EQ(tree.at(c.listed_as), contents);
  // With the new name present, an unchanged count shows that the old entry is gone: a copy would
  // make seven entries out of six. Renaming "sub" keeps six too, as "sub/inner.cfg" becomes
  // "moved/inner.cfg".
  EXPECT_EQ(tree.size(), start_tree_.size());
  // The mask drops bits such as archive and directory, which the cases do not state.
  EXPECT_EQ(attributes_of(dir_ / c.listed_as) & (kHidden | kSystem | kReadOnly), c.attributes);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RenameDone,
    ::testing::Values(
        RenameCase{"PlainFile", "list.cfg", "new.cfg", "list.cfg", "new.cfg", 0},
        RenameCase{"NewNameTakesTheCaseGiven", "list.cfg", "NEW.Cfg", "list.cfg", "NEW.Cfg", 0},
        RenameCase{"ExistingGivenInOtherCase", "LIST.CFG", "new.cfg", "list.cfg", "new.cfg", 0},
        RenameCase{"HiddenFile", "HIDDEN.CFG", "shown.cfg", "HIDDEN.CFG", "shown.cfg", kHidden},
        RenameCase{"SystemFile", "SYSTEM.CFG", "plain.cfg", "SYSTEM.CFG", "plain.cfg", kSystem},
        RenameCase{"ReadOnlyFile", "READONLY.CFG", "moved.cfg", "READONLY.CFG", "moved.cfg",
                   kReadOnly},
        RenameCase{"IntoADirectory", "list.cfg", "sub\\list.cfg", "list.cfg", "sub/list.cfg", 0},
        RenameCase{"OutOfADirectory", "sub\\inner.cfg", "inner.cfg", "sub/inner.cfg", "inner.cfg",
                   0},
        RenameCase{"Directory", "sub", "moved", "sub", "moved", 0}),
    case_name);

}  // namespace
}  // namespace merivol
