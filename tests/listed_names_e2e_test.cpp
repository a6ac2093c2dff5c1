// Listed names that are links or come twice, run through the real program on real files:
// what each name is afterwards (a file and its contents, or a link and its text) and how the
// run ends.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/case_names.h"
#include "support/merivol_command.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

namespace fs = std::filesystem;

// Every entry of the directory and of its subdirectories but the configuration file: "link to
// X" for a symbolic link, the contents for a file.
using Entries = std::map<std::string, std::string>;

Entries entries_in(const TempDir& dir) {
  Entries entries;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    const std::string name = entry.path().lexically_relative(dir.path()).string();
    if (name == "MERIVOL.CFG") continue;
    if (entry.is_symlink()) {
      entries[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      entries[name] = read_file(entry.path());
    }
  }
  return entries;
}

ino_t inode_of(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The last line of the plain-text screen: the error line, or the frame's bottom edge.
std::string ending_of(const ProgramRun& run) {
  if (run.standard_error.find("Successful") != std::string::npos) return "Successful";
  std::string text = run.standard_error;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') + 1);
}

struct NamesCase {
  std::string name;
  std::vector<std::string> listed;
  std::function<void(const TempDir&)> make;  // the files and links before the run
  std::string ending;                        // "Successful" or the error line
  Entries after;
  std::vector<std::pair<std::string, std::string>> same_file;  // names of one file afterwards
};

void files(const TempDir& dir, const Entries& entries) {
  for (const auto& [name, contents] : entries) dir.write(name, contents);
}

std::vector<NamesCase> names_cases() {
  return {
      {"SymlinkIsRenamedNotItsTarget",
       {"A", "B"},
       [](const TempDir& dir) {
         files(dir, {{"X", "x"}, {"B", "b"}});
         fs::create_symlink("X", dir / "A");
       },
       "Successful",
       {{"A", "b"}, {"B", "link to X"}, {"X", "x"}},
       {}},
      {"DanglingLinkRotates",
       {"A", "B"},
       [](const TempDir& dir) {
         files(dir, {{"B", "b"}});
         fs::create_symlink("nowhere", dir / "A");
       },
       "Successful",
       {{"A", "b"}, {"B", "link to nowhere"}},
       {}},
      {"RelativeLinkKeepsItsText",
       {"sub/A", "B"},
       [](const TempDir& dir) {
         fs::create_directory(dir / "sub");
         files(dir, {{"X", "x"}, {"B", "b"}});
         fs::create_symlink("../X", dir / "sub/A");
       },
       "Successful",
       {{"sub/A", "b"}, {"B", "link to ../X"}, {"X", "x"}},
       {}},
      {"OtherNameStaysWhereItIs",
       {"A", "B"},
       [](const TempDir& dir) {
         files(dir, {{"A", "a"}, {"B", "b"}});
         fs::create_hard_link(dir / "A", dir / "Z");
       },
       "Successful",
       {{"A", "b"}, {"B", "a"}, {"Z", "a"}},
       {{"B", "Z"}}},
      {"TwoListedNamesOfOneFile",
       {"A", "B", "C"},
       [](const TempDir& dir) {
         files(dir, {{"A", "ab"}, {"C", "c"}});
         fs::create_hard_link(dir / "A", dir / "B");
       },
       "Successful",
       {{"A", "ab"}, {"B", "c"}, {"C", "ab"}},
       {{"A", "C"}}},
      {"NameTwiceInARowFails",
       {"A", "A", "B"},
       [](const TempDir& dir) {
         files(dir, {{"A", "a"}, {"B", "b"}});
       },
       "Error 53 at pgm-ctr: 1746",
       {{"FILONE.TMP", "a"}, {"B", "b"}},
       {}},
      {"FirstAndLastNameTheSame",
       {"A", "B", "A"},
       [](const TempDir& dir) {
         files(dir, {{"A", "a"}, {"B", "b"}});
       },
       "Successful",
       {{"A", "a"}, {"B", "b"}},
       {}},
      {"NameTwiceApartSwaps",
       {"A", "B", "C", "A"},
       [](const TempDir& dir) {
         files(dir, {{"A", "a"}, {"B", "b"}, {"C", "c"}});
       },
       "Successful",
       {{"A", "a"}, {"B", "c"}, {"C", "b"}},
       {}},
      // A directory is renamed as a file is, with what it holds.
      {"DirectoriesRotate",
       {"D1", "D2", "D3"},
       [](const TempDir& dir) {
         for (const char* d : {"D1", "D2", "D3"}) fs::create_directory(dir / d);
         files(dir, {{"D1/one", "1"}, {"D2/two", "2"}, {"D3/three", "3"}});
       },
       "Successful",
       {{"D1/two", "2"}, {"D2/three", "3"}, {"D3/one", "1"}},
       {}},
      // The list is a file like the others: it moves on to the name before it, here B, and
      // MERIVOL.CFG then holds what B held.
      {"ListNamesItself",
       {"MERIVOL.CFG", "B"},
       [](const TempDir& dir) {
         files(dir, {{"B", "b"}});
       },
       "Successful",
       {{"B", "list\r\nMERIVOL.CFG\r\nB\r\n"}},
       {}},
  };
}

class ListedNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(ListedNames, EndAsDocumented) {
  const NamesCase& c = GetParam();
  TempDir dir;
  std::string config = "list\r\n";
  for (const std::string& name : c.listed) config += name + "\r\n";
  dir.write("MERIVOL.CFG", config);
  c.make(dir);

  const ProgramRun run = run_without_terminal(merivol_command(dir));

  EXPECT_EQ(describe(run.exit), "exit code 0");
  EXPECT_EQ(ending_of(run), c.ending) << run.standard_error;
  EXPECT_EQ(entries_in(dir), c.after);
  for (const auto& [one, other] : c.same_file) {
    EXPECT_EQ(inode_of(dir / one), inode_of(dir / other)) << one << " and " << other;
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, ListedNames, ::testing::ValuesIn(names_cases()), case_name);

}  // namespace
}  // namespace merivol::testing
