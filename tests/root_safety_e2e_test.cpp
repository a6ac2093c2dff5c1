// Root's runs over directories that another user controls. A user of the test's own plays the
// part: she owns a directory, may write a sticky public one, and tries to make root's run
// rename, move, show or delete root's files in a directory only root may enter. Every such
// run is refused before anything changes; root's runs in directories only root can change,
// hers in her own, and root's run as her through runuser rotate as always.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "app/program_counters.h"
#include "fault/fault_injection.h"
#include "support/background_process.h"
#include "support/case_names.h"
#include "support/merivol_command.h"
#include "support/mounted_file_system.h"
#include "support/recover_command.h"
#include "support/system_setting.h"
#include "support/test_user.h"

namespace merivol::testing {
namespace {

namespace fs = std::filesystem;

// base (root, 0755)
//   secret/  (root, 0700)  s1 s2 s3 pub: root's files
//   mal/     (hers, 0755)  m1 m2 m3: her files
//   public/  (root, 1777)  a sticky directory anyone may write
//   rootdir/ (root, 0755)  root's configuration files and current directory
class Layout {
 public:
  explicit Layout(const TestUser& user) : user_(user) {
    ::chmod(base_.path().c_str(), 0755);
    for (const char* dir : {"secret", "mal", "public", "rootdir"})
      fs::create_directory(base_ / dir);
    ::chmod(path("secret").c_str(), 0700);
    ::chmod(path("public").c_str(), 01777);
    for (const char* name : {"s1", "s2", "s3", "pub"}) {
      write_file(path("secret") / name, std::string("root's ") + name + "\n");
    }
    for (const char* name : {"m1", "m2", "m3"}) {
      write_file(path("mal") / name, std::string("her ") + name + "\n");
    }
    user_.give(path("mal"));
  }

  fs::path path(std::string_view part) const { return base_ / part; }
  std::string full(std::string_view part) const { return path(part).string(); }

  // A configuration file listing `names`, written at `where` and, when `hers`, made hers.
  void config(std::string_view where, const std::vector<std::string>& names,
              bool hers = false) const {
    std::string text = "list\r\n";
    for (const std::string& name : names) text += name + "\r\n";
    write_file(path(where), text);
    if (hers) user_.give(path(where));
  }
  // A symbolic link at `where` to `target`, hers or root's.
  void link(std::string_view where, std::string_view target, bool hers) const {
    fs::create_symlink(target, path(where));
    if (hers) user_.give(path(where));
  }

  // Every file and link under base with what it holds or points to, and who owns it.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> entries;
    // A FUSE mount that shuts root out is passed over.
    for (const auto& entry : fs::recursive_directory_iterator(
             base_.path(), fs::directory_options::skip_permission_denied)) {
      struct stat status {};
      ::lstat(entry.path().c_str(), &status);
      std::string what = "owner " + std::to_string(status.st_uid) + ": ";
      if (S_ISLNK(status.st_mode)) {
        what += "link to " + fs::read_symlink(entry.path()).string();
      } else if (S_ISREG(status.st_mode)) {
        what += read_file(entry.path());
      } else {
        what += "directory";
      }
      entries[fs::relative(entry.path(), base_.path()).string()] = what;
    }
    return entries;
  }

  // The same, of root's entries alone: what her moves may add is hers.
  std::map<std::string, std::string> roots_entries() const {
    std::map<std::string, std::string> entries = snapshot();
    std::erase_if(entries, [](const auto& entry) { return !entry.second.starts_with("owner 0:"); });
    return entries;
  }

  const TestUser& user() const { return user_; }

 private:
  TempDir base_;
  const TestUser& user_;
};

struct RootsRun {
  fs::path program = MERIVOL_BINARY;
  std::string directory = {};  // under base
  std::vector<std::string> arguments = {};
  std::vector<std::string> strace = {};  // options; none: run as it is
  bool as_her = false;
  bool through_runuser = false;
  fs::path trace_file = "/dev/null";  // strace's record
};

// strace holds the run for a second and a half as it enters its `k`th call of `call`, and
// records the calls of that name, so that the test sees when the run is held there.
std::vector<std::string> held_at(std::string_view call, int k) {
  return {"-e", "trace=" + std::string(call), "-e",
          "inject=" + std::string(call) + ":delay_enter=1500000:when=" + std::to_string(k)};
}

// How many calls of `call` the record shows begun.
int calls_begun(const fs::path& record, const std::string& call) {
  const std::string text = read_file_or_empty(record);
  int count = 0;
  for (std::size_t at = text.find(call + "("); at != std::string::npos;
       at = text.find(call + "(", at + 1)) {
    ++count;
  }
  return count;
}

std::vector<std::string> lines_of_file(const fs::path& path) {
  std::vector<std::string> lines;
  std::string text = read_file(path);
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

ChildCommand command_for(const RootsRun& run, const Layout& layout) {
  ChildCommand command;
  command.program = run.program;
  command.arguments = run.arguments;
  command.working_directory = layout.path(run.directory);
  if (!run.strace.empty()) {
    TempDir unused;
    command = program_under_strace(run.program, unused, run.strace, run.arguments, run.trace_file);
    command.working_directory = layout.path(run.directory);
  }
  if (run.as_her) command = layout.user().as_this_user(command);
  if (run.through_runuser) {
    std::vector<std::string> arguments = {"-u", layout.user().name(), "--",
                                          command.program.string()};
    arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
    command.program = "/usr/sbin/runuser";
    command.arguments = std::move(arguments);
  }
  return command;
}

// --- Refused: nothing changes --------------------------------------------------------------

struct Attack {
  const char* name;
  std::function<RootsRun(const Layout&)> prepare;
  // merivol's error line; empty for merivol-recover, which refuses with exit status 1.
  std::string error_line;
  // Her move, a shell command run as her in base, made while strace holds the run at call
  // `window_call` of `window` (after every check a run made before that call), or, when the
  // run never gets there, after it ended.
  std::string window = {};
  std::string her_move = {};
  int window_call = 1;
  // The system lets anyone link root's files (fs.protected_hardlinks=0) for this run.
  bool anyone_may_link = false;
};

std::vector<std::string> in_secret_through(std::string_view dir) {
  return {std::string(dir) + "/s1", std::string(dir) + "/s2", std::string(dir) + "/s3"};
}

const std::string kAtStep1 = error_line(75, call_site::rename_step(3, 1));
const std::string kAtTheProbe = error_line(75, call_site::kProbeOpen);
const std::string kAtTheOpen = error_line(75, call_site::kOpenConfig);

const Attack kAttacks[] = {
    {"LinkedDirectoryInHers",
     [](const Layout& l) {
       l.link("mal/d", "../secret", true);
       l.config("rootdir/list.cfg", in_secret_through("../mal/d"));
       return RootsRun{.directory = "rootdir", .arguments = {"list.cfg"}};
     },
     kAtStep1},
    {"LinkedDirectoryInPublic",
     [](const Layout& l) {
       l.link("public/d", "../secret", true);
       l.config("rootdir/list.cfg", in_secret_through("../public/d"));
       return RootsRun{.directory = "rootdir", .arguments = {"list.cfg"}};
     },
     kAtStep1},
    // FILONE.TMP would lie in her directory, for her to take away.
    {"RunInHerDirectory",
     [](const Layout& l) {
       l.config("rootdir/list.cfg", in_secret_through(l.full("secret")));
       return RootsRun{.directory = "mal", .arguments = {l.full("rootdir/list.cfg")}};
     },
     kAtStep1},
    // Her directory, which she can swap for a link to root's once FILONE.TMP appears.
    {"HerDirectoryListed",
     [](const Layout& l) {
       l.config("rootdir/list.cfg", {"../mal/m1", "../mal/m2", "../mal/m3"});
       return RootsRun{.directory = "rootdir", .arguments = {"list.cfg"}};
     },
     kAtStep1},
    {"HerDirectoryLinkWay",
     [](const Layout& l) {
       l.config("rootdir/list.cfg", {"../mal/m1", "../mal/m2", "../mal/m3"});
       return RootsRun{.directory = "rootdir",
                       .arguments = {"list.cfg"},
                       .strace = {"-e", "inject=renameat2:error=EINVAL"}};
     },
     kAtStep1},
    {"HerConfigWithNoArgument",
     [](const Layout& l) {
       l.config("mal/MERIVOL.CFG", {"../secret/pub", l.full("mal/loot"), "m1"}, true);
       return RootsRun{.directory = "mal"};
     },
     kAtTheProbe},
    {"HerConfigNamed",
     [](const Layout& l) {
       l.config("mal/her.cfg", {"../secret/s1", "../secret/s2"}, true);
       return RootsRun{.directory = "rootdir", .arguments = {"../mal/her.cfg"}};
     },
     kAtTheOpen},
    // Her link as MERIVOL.CFG, to a file of root's: the probe must not open it.
    {"ConfigLinkToRootsFile",
     [](const Layout& l) {
       l.link("mal/MERIVOL.CFG", "../secret/pub", true);
       return RootsRun{.directory = "mal"};
     },
     kAtTheProbe},
    {"ConfigOthersMayWrite",
     [](const Layout& l) {
       l.config("rootdir/list.cfg", in_secret_through("../secret"));
       ::chmod(l.path("rootdir/list.cfg").c_str(), 0666);
       return RootsRun{.directory = "rootdir", .arguments = {"list.cfg"}};
     },
     kAtTheOpen},
    {"HerEntryInPublic",
     [](const Layout& l) {
       write_file(l.path("public/r1"), "root's r1\n");
       write_file(l.path("public/h2"), "her h2\n");
       l.user().give(l.path("public/h2"));
       write_file(l.path("public/r3"), "root's r3\n");
       l.config("rootdir/list.cfg", {"../public/r1", "../public/h2", "../public/r3"});
       return RootsRun{.directory = "rootdir", .arguments = {"list.cfg"}};
     },
     kAtStep1},
    // merivol-recover --finish on a FILONE.TMP of hers beside her linked directory.
    {"RecoverPlantedTemporary",
     [](const Layout& l) {
       l.link("mal/d", "../secret", true);
       write_file(l.path("mal/FILONE.TMP"), "hers\n");
       l.user().give(l.path("mal/FILONE.TMP"));
       l.config("rootdir/list.cfg", in_secret_through(l.full("mal/d")));
       return RootsRun{.program = MERIVOL_RECOVER_BINARY,
                       .directory = "mal",
                       .arguments = {"--finish", l.full("rootdir/list.cfg")}};
     },
     ""},
    // Her directory holds one file under two names: the removal could be raced.
    {"RecoverBothNamesInHers",
     [](const Layout& l) {
       fs::create_hard_link(l.path("mal/m1"), l.path("mal/FILONE.TMP"));
       l.config("rootdir/list.cfg", {"m1", "m2", "m3"});
       return RootsRun{.program = MERIVOL_RECOVER_BINARY,
                       .directory = "mal",
                       .arguments = {"--finish", l.full("rootdir/list.cfg")}};
     },
     ""},
    // 1. A free name in public, filled after the checks: root's s3 would end up in her
    // directory, and root's s1 name would hold her file.
    {"FreeDirectoryInPublic",
     [](const Layout& l) {
       write_file(l.path("mal/x"), "her x\n");
       l.user().give(l.path("mal/x"));
       l.config("rootdir/list.cfg", {"../secret/s1", "../public/d/x", "../secret/s3"});
       return RootsRun{.directory = "rootdir", .arguments = {"list.cfg"}};
     },
     kAtStep1, "renameat2", "ln -s ../mal public/d"},
    {"FreeNameInPublic",
     [](const Layout& l) {
       l.config("rootdir/list.cfg", {"../secret/s1", "../public/x", "../secret/s3"});
       return RootsRun{.directory = "rootdir", .arguments = {"list.cfg"}};
     },
     kAtStep1, "renameat2", "echo her x >public/x"},
    // 2. Her link to a file of root's, where the system lets her make one.
    {"HardLinkInPublic",
     [](const Layout& l) {
       write_file(l.path("rootdir/keep"), "root's keep\n");
       write_file(l.path("public/r1"), "root's r1\n");
       write_file(l.path("public/r3"), "root's r3\n");
       l.user().run("/bin/ln", {l.full("rootdir/keep"), l.full("public/r2")});
       l.config("rootdir/list.cfg", {"../public/r1", "../public/r2", "../public/r3"});
       return RootsRun{.directory = "rootdir", .arguments = {"list.cfg"}};
     },
     kAtStep1, "", "", 1, true},
    {"HardLinkedConfigInPublic",
     [](const Layout& l) {
       l.config("rootdir/other.cfg", in_secret_through("../secret"));
       l.user().run("/bin/ln", {l.full("rootdir/other.cfg"), l.full("public/MERIVOL.CFG")});
       return RootsRun{.directory = "public"};
     },
     kAtTheProbe, "", "", 1, true},
    // 6. Her directory below one only root may enter: she may be in it already.
    {"HerDirectoryBelowAClosedOne",
     [](const Layout& l) {
       fs::create_directory(l.path("secret/hers"));
       for (const char* name : {"x1", "x2", "x3"}) write_file(l.path("secret/hers") / name, name);
       l.user().give(l.path("secret/hers"));
       l.config("rootdir/list.cfg",
                {"../secret/hers/x1", "../secret/hers/x2", "../secret/hers/x3"});
       return RootsRun{.directory = "rootdir", .arguments = {"list.cfg"}};
     },
     kAtStep1},
    // 8. A named configuration file in public that is not there yet: hers by the open. (The
    // run's first open is of /dev/tty, which it has not.)
    {"ConfigInPublicWrittenLater",
     [](const Layout& l) {
       l.config("mal/her.cfg", in_secret_through("../secret"), true);
       return RootsRun{.directory = "rootdir", .arguments = {"../public/list.cfg"}};
     },
     kAtTheOpen, "openat", "cp mal/her.cfg public/list.cfg", 2},
    // Her link planted as MERIVOL.CFG once root's run is under way.
    {"ConfigLinkPlantedLater", [](const Layout&) { return RootsRun{.directory = "public"}; },
     kAtTheProbe, "openat", "ln -s ../secret/pub public/MERIVOL.CFG", 2},
    // 4. merivol-recover after a run that stopped at step 2, with a name free in public.
    {"RecoverFinishOnAFreeName",
     [](const Layout& l) {
       write_file(l.path("rootdir/FILONE.TMP"), "root's r1\n");
       write_file(l.path("public/r2"), "root's r2\n");
       write_file(l.path("public/r3"), "root's r3\n");
       l.config("rootdir/list.cfg", {"../public/r1", "../public/r2", "../public/r3"});
       return RootsRun{.program = MERIVOL_RECOVER_BINARY,
                       .directory = "rootdir",
                       .arguments = {"--finish", "list.cfg"}};
     },
     "", "renameat2", "echo her r1 >public/r1"},
    {"RecoverReportOnAFreeName",
     [](const Layout& l) {
       write_file(l.path("rootdir/FILONE.TMP"), "root's r1\n");
       write_file(l.path("public/r2"), "root's r2\n");
       write_file(l.path("public/r3"), "root's r3\n");
       l.config("rootdir/list.cfg", {"../public/r1", "../public/r2", "../public/r3"});
       return RootsRun{
           .program = MERIVOL_RECOVER_BINARY, .directory = "rootdir", .arguments = {"list.cfg"}};
     },
     ""},
};

class RootRun : public ::testing::TestWithParam<Attack> {
 protected:
  void SetUp() override {
    if (!user_.unavailable().empty()) GTEST_SKIP() << user_.unavailable();
  }
  TestUser user_;
};

TEST_P(RootRun, IsRefusedAndNothingChanges) {
  const Attack& attack = GetParam();
  std::optional<SystemSetting> hard_links;
  if (attack.anyone_may_link) {
    hard_links.emplace("/proc/sys/fs/protected_hardlinks", "0");
    if (!hard_links->unavailable().empty()) GTEST_SKIP() << hard_links->unavailable();
  }
  const Layout layout(user_);
  RootsRun run = attack.prepare(layout);
  const auto before = layout.roots_entries();
  const TempDir record;
  if (!attack.window.empty()) {
    run.strace = held_at(attack.window, attack.window_call);
    run.trace_file = record / "calls";
  }

  auto running = std::async(std::launch::async,
                            [&] { return run_without_terminal(command_for(run, layout)); });
  if (!attack.her_move.empty()) {
    // Inside the window when the run gets there; after the run when it never does.
    while (running.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
           calls_begun(run.trace_file, attack.window) < attack.window_call) {
    }
    EXPECT_TRUE(user_.run("/bin/sh", {"-c", attack.her_move}, layout.path("")));
  }
  const ProgramRun result = running.get();

  if (attack.error_line.empty()) {
    EXPECT_TRUE(result.exit.exited && result.exit.code == 1) << describe(result.exit);
    EXPECT_TRUE(holds(result.standard_error, "access denied (error 75:")) << result.standard_error;
    EXPECT_TRUE(holds(result.standard_error, "runuser -u OWNER")) << result.standard_error;
  } else {
    EXPECT_TRUE(exited_normally(result)) << describe(result.exit);
    EXPECT_EQ(last_line(result.standard_error), GetParam().error_line) << result.standard_error;
  }
  EXPECT_EQ(layout.roots_entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Attacks, RootRun, ::testing::ValuesIn(kAttacks), case_name);

class PathLongerThanPathMax : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!user_.unavailable().empty()) GTEST_SKIP() << user_.unavailable();
  }
  TestUser user_;
};

// 5. Her directory where the path of it is longer than PATH_MAX: no lookup of the whole path
// can reach it, and root's run must check it all the same. Root's link rootdir/deep leads to
// a directory of root's whose own path is almost PATH_MAX long; hers lies in it.
class DeepTree {
 public:
  explicit DeepTree(const TestUser& her) {
    ::chmod(dir_.path().c_str(), 0755);
    int fd = ::open(dir_.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::string path = dir_.path().string();
    while (path.size() < 3990) {
      const std::string level(std::min<std::size_t>(200, 3990 - path.size() - 1), 'L');
      ::mkdirat(fd, level.c_str(), 0755);
      const int next = ::openat(fd, level.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = next;
      path += "/" + level;
    }
    // Past PATH_MAX from here on.
    deepest_ = path;
    ::mkdirat(fd, kHers.c_str(), 0755);
    hers_ = ::openat(fd, kHers.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const char* name : {"s1", "s2", "s3"}) {
      const int file = ::openat(hers_, name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      const std::string contents = std::string("root's ") + name + "\n";
      if (::write(file, contents.data(), contents.size()) < 0) ADD_FAILURE() << name;
      ::close(file);
    }
    ::fchownat(fd, kHers.c_str(), her.uid(), her.gid(), 0);
    ::close(fd);
  }
  ~DeepTree() {
    for (const char* name : {"s1", "s2", "s3", "FILONE.TMP"}) ::unlinkat(hers_, name, 0);
    ::close(hers_);
    // The rest is short enough for a path.
    const int fd = ::open(deepest_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ::unlinkat(fd, kHers.c_str(), AT_REMOVEDIR);
    ::close(fd);
  }
  DeepTree(const DeepTree&) = delete;
  DeepTree& operator=(const DeepTree&) = delete;

  const std::string& deepest() const { return deepest_; }
  // Her directory's name: with the path above, longer than PATH_MAX (4096).
  static std::string name() { return std::string(110, 'h'); }

  // What lies in her directory: each name with what it holds.
  std::map<std::string, std::string> in_hers() const {
    std::map<std::string, std::string> entries;
    for (const char* name : {"s1", "s2", "s3", "FILONE.TMP"}) {
      const int file = ::openat(hers_, name, O_RDONLY | O_CLOEXEC);
      if (file < 0) continue;
      char buffer[256];
      const ssize_t got = ::read(file, buffer, sizeof buffer);
      ::close(file);
      entries[name] = std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    return entries;
  }

 private:
  inline static const std::string kHers = name();
  TempDir dir_;
  std::string deepest_;
  int hers_ = -1;
};

TEST_F(PathLongerThanPathMax, HerDirectoryThereIsRefused) {
  const Layout layout(user_);
  const DeepTree tree(user_);
  ASSERT_GT(tree.deepest().size() + 1 + DeepTree::name().size(), 4096u);
  layout.link("rootdir/deep", tree.deepest(), false);
  const std::string hers = "deep/" + DeepTree::name();
  layout.config("rootdir/list.cfg", {hers + "/s1", hers + "/s2", hers + "/s3"});
  const auto before = tree.in_hers();
  ASSERT_EQ(before.size(), 3u);

  const ProgramRun result = run_without_terminal(
      command_for(RootsRun{.directory = "rootdir", .arguments = {"list.cfg"}}, layout));

  EXPECT_TRUE(exited_normally(result)) << describe(result.exit);
  EXPECT_EQ(last_line(result.standard_error), kAtStep1) << result.standard_error;
  EXPECT_EQ(tree.in_hers(), before);
}

// --- Rotated as always ---------------------------------------------------------------------

struct Allowed {
  const char* name;
  std::function<RootsRun(const Layout&)> prepare;
  std::vector<std::string> rotated;  // the listed files under base, in list order
};

const Allowed kAllowed[] = {
    {"RootInRootsDirectories",
     [](const Layout& l) {
       l.config("rootdir/list.cfg", in_secret_through("../secret"));
       return RootsRun{.directory = "rootdir", .arguments = {"list.cfg"}};
     },
     {"secret/s1", "secret/s2", "secret/s3"}},
    {"RootThroughItsOwnLink",
     [](const Layout& l) {
       l.link("rootdir/to-secret", "../secret", false);
       l.config("rootdir/list.cfg", in_secret_through("to-secret"));
       return RootsRun{.directory = "rootdir", .arguments = {"list.cfg"}};
     },
     {"secret/s1", "secret/s2", "secret/s3"}},
    {"RootsEntriesInPublic",
     [](const Layout& l) {
       for (const char* name : {"r1", "r2", "r3"}) write_file(l.path("public") / name, name);
       l.config("rootdir/list.cfg", {"../public/r1", "../public/r2", "../public/r3"});
       return RootsRun{.directory = "rootdir", .arguments = {"list.cfg"}};
     },
     {"public/r1", "public/r2", "public/r3"}},
    {"HerselfInHerDirectory",
     [](const Layout& l) {
       l.config("mal/MERIVOL.CFG", {"m1", "m2", "m3"}, true);
       return RootsRun{.directory = "mal", .as_her = true};
     },
     {"mal/m1", "mal/m2", "mal/m3"}},
    {"HerselfInPublic",
     [](const Layout& l) {
       for (const char* name : {"p1", "p2", "p3"}) write_file(l.path("public") / name, name);
       l.user().give(l.path("public/p1"));
       l.user().give(l.path("public/p2"));
       l.user().give(l.path("public/p3"));
       l.config("public/MERIVOL.CFG", {"p1", "p2", "p3"}, true);
       return RootsRun{.directory = "public", .as_her = true};
     },
     {"public/p1", "public/p2", "public/p3"}},
    {"RootAsHerThroughRunuser",
     [](const Layout& l) {
       l.config("mal/MERIVOL.CFG", {"m1", "m2", "m3"}, true);
       return RootsRun{.directory = "mal", .through_runuser = true};
     },
     {"mal/m1", "mal/m2", "mal/m3"}},
};

class PermittedRun : public ::testing::TestWithParam<Allowed> {
 protected:
  void SetUp() override {
    if (!user_.unavailable().empty()) GTEST_SKIP() << user_.unavailable();
  }
  TestUser user_;
};

TEST_P(PermittedRun, RotatesAsAlways) {
  const Layout layout(user_);
  const RootsRun run = GetParam().prepare(layout);
  std::vector<std::string> before;
  for (const std::string& name : GetParam().rotated) before.push_back(read_file(layout.path(name)));

  const ProgramRun result = run_without_terminal(command_for(run, layout));

  EXPECT_TRUE(exited_normally(result)) << describe(result.exit);
  EXPECT_TRUE(holds(result.standard_error, "Successful")) << result.standard_error;
  const std::vector<std::string>& names = GetParam().rotated;
  for (std::size_t k = 0; k < names.size(); ++k) {
    EXPECT_EQ(read_file(layout.path(names[k])), before[(k + 1) % names.size()]) << names[k];
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, PermittedRun, ::testing::ValuesIn(kAllowed), case_name);

// Where no other user can make a name, a missing one stays missing: the run fails at its own
// step, as for any user, and what was done before it stays done.
TEST_F(PermittedRun, RootsOwnMissingFileFailsAtItsStep) {
  const Layout layout(user_);
  layout.config("rootdir/list.cfg", {"../secret/s1", "../secret/missing", "../secret/s3"});
  const RootsRun run{.directory = "rootdir", .arguments = {"list.cfg"}};

  const ProgramRun result = run_without_terminal(command_for(run, layout));

  EXPECT_TRUE(exited_normally(result)) << describe(result.exit);
  EXPECT_EQ(last_line(result.standard_error), error_line(53, call_site::rename_step(3, 2)))
      << result.standard_error;
  EXPECT_EQ(read_file(layout.path("rootdir/FILONE.TMP")), "root's s1\n");
  EXPECT_FALSE(fs::exists(layout.path("secret/s1")));
  EXPECT_EQ(read_file(layout.path("secret/s3")), "root's s3\n");
}

// The root crontab of examples/timers, its command as cron runs it, for a roster that she owns:
// rotated as her, and the screen of the good run in her rotation.log.
TEST_F(PermittedRun, RootsCrontabExampleRotatesAsTheOwner) {
  const Layout layout(user_);
  layout.config("mal/MERIVOL.CFG", {"m1", "m2", "m3"}, true);
  std::string command;
  std::string path;
  for (const std::string& line :
       lines_of_file(fs::path(MERIVOL_SOURCE_DIR) / "examples" / "timers" / "root-crontab")) {
    if (line.starts_with("PATH=")) path = line.substr(5);
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') command = line;
  }
  ASSERT_FALSE(command.empty()) << "no job line in the example";
  // The five time fields go; the roster and its owner become hers.
  for (int field = 0; field < 5; ++field) command.erase(0, command.find_first_of(' ', 0) + 1);
  command.erase(0, command.find_first_not_of(' '));
  replace_all(command, "/srv/roster", layout.full("mal"));
  replace_all(command, "-u roster", "-u " + layout.user().name());
  // merivol, merivol-recover and merivol-checked where the example's PATH finds them installed.
  TempDir bin;
  ::chmod(bin.path().c_str(), 0755);
  fs::create_symlink(MERIVOL_BINARY, bin / "merivol");
  fs::create_symlink(MERIVOL_RECOVER_BINARY, bin / "merivol-recover");
  fs::create_symlink(fs::path(MERIVOL_SOURCE_DIR) / "examples/timers/merivol-checked",
                     bin / "merivol-checked");
  replace_all(path, "/usr/local/bin", bin.path().string());
  ChildCommand cron;
  cron.program = "/bin/sh";
  cron.arguments = {"-c", command};
  cron.environment = {{"PATH", path}, {"TERM", std::nullopt}};

  const ProgramRun run = run_without_terminal(cron);

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit) << run.standard_error;
  EXPECT_EQ(read_file(layout.path("mal/m1")), "her m2\n");
  EXPECT_EQ(read_file(layout.path("mal/m3")), "her m1\n");
  EXPECT_TRUE(holds(read_file(layout.path("mal/rotation.log")), "Completion: Successful"));
}

// In a sticky public directory root's entries are out of her hands while the run goes on:
// held between two steps, the run sees her try to move and remove them, and fail.
TEST_F(PermittedRun, RootsEntriesInPublicStayRootsDuringTheRun) {
  const Layout layout(user_);
  for (const char* name : {"r1", "r2", "r3"}) write_file(layout.path("public") / name, name);
  layout.config("rootdir/list.cfg", {"r1", "r2", "r3"});
  RootsRun run{.directory = "public",
               .arguments = {layout.full("rootdir/list.cfg")},
               .strace = {"-e", "inject=renameat2:delay_enter=1000000:when=2"}};
  auto result = std::async(std::launch::async,
                           [&] { return run_without_terminal(command_for(run, layout)); });
  for (int tries = 0; tries < 400 && !fs::exists(layout.path("public/FILONE.TMP")); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(fs::exists(layout.path("public/FILONE.TMP"))) << "the run never made step 1";

  EXPECT_FALSE(user_.run("/bin/mv", {"-f", "r2", "mine"}, layout.path("public")));
  EXPECT_FALSE(user_.run("/bin/rm", {"-f", "r3"}, layout.path("public")));
  EXPECT_FALSE(user_.run("/bin/rm", {"-f", "FILONE.TMP"}, layout.path("public")));

  EXPECT_TRUE(holds(result.get().standard_error, "Successful"));
  EXPECT_EQ(read_file(layout.path("public/r1")), "r2");
  EXPECT_EQ(read_file(layout.path("public/r2")), "r3");
  EXPECT_EQ(read_file(layout.path("public/r3")), "r1");
}

// --- FUSE mounts: hers, and root's of her data ---------------------------------------------

// A bindfs mount of `source` on `target`, made by her (through fusermount3, which lets her
// give allow_other only where /etc/fuse.conf says user_allow_other) or by root, in the test's
// own mount namespace, and unmounted when the object goes.
class BindfsMount {
 public:
  BindfsMount(const TestUser* her, std::vector<std::string> options, const fs::path& source,
              const fs::path& target)
      : target_(target) {
    const fs::path bindfs = "/usr/bin/bindfs";
    if (::access(bindfs.c_str(), X_OK) != 0) {
      unavailable_ = "bindfs is missing (Debian package bindfs)";
      return;
    }
    std::vector<std::string> arguments = {"-f"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {source.string(), target.string()});
    ChildCommand command;
    command.program = bindfs;
    command.arguments = arguments;
    if (her != nullptr) command = her->as_this_user(command);
    driver_ = BackgroundProcess(command.program, command.arguments, {});
    struct stat above {};
    ::stat(target.parent_path().c_str(), &above);
    for (int tries = 0; tries < 500; ++tries) {
      struct stat status {};
      if (::stat(target.c_str(), &status) == 0 && status.st_dev != above.st_dev) return;
      // Her mount without allow_other shuts root out: then the stat fails.
      if (::stat(target.c_str(), &status) != 0 && errno == EACCES) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    unavailable_ = "bindfs did not mount " + target.string() + ": " + driver_.ended_how();
  }
  ~BindfsMount() {
    ::umount2(target_.c_str(), MNT_DETACH);
    driver_.stop();
  }
  BindfsMount(const BindfsMount&) = delete;
  BindfsMount& operator=(const BindfsMount&) = delete;

  const std::string& unavailable() const { return unavailable_; }

 private:
  fs::path target_;
  BackgroundProcess driver_;
  std::string unavailable_;
};

struct MountAttack {
  const char* name;
  bool hers;  // her mount, else root's
  std::vector<std::string> options;
  std::function<RootsRun(const Layout&)> prepare;
  std::string error_line;  // empty for merivol-recover
};

// Her files, m1 to m3 in mal/src, shown at public/mnt (her directory, where she may mount);
// root's run in that directory, with root's list.
RootsRun run_on_the_mount(const Layout& l) {
  l.config("rootdir/list.cfg", {"m1", "m2", "m3"});
  return RootsRun{.directory = "public/mnt", .arguments = {l.full("rootdir/list.cfg")}};
}

const MountAttack kMountAttacks[] = {
    // 3. Her mount shows every file as root's, and may answer each call as she likes.
    {"HerMountShowingRoot",
     true,
     {"--force-user=root", "--force-group=root", "-o", "allow_other"},
     run_on_the_mount,
     kAtStep1},
    // Without user_allow_other, her mount shuts root out: refused before anything changes.
    {"HerMountWithoutAllowOther",
     true,
     {"--force-user=root", "--force-group=root"},
     [](const Layout& l) {
       l.config("rootdir/list.cfg", {"../public/mnt/m1", "../public/mnt/m2", "../public/mnt/m3"});
       return RootsRun{.directory = "rootdir", .arguments = {"list.cfg"}};
     },
     kAtStep1},
    // 4. merivol-recover --finish after a run that stopped at step 2 on her mount.
    {"RecoverOnHerMount",
     true,
     {"--force-user=root", "--force-group=root", "-o", "allow_other"},
     [](const Layout& l) {
       fs::rename(l.path("mal/src/m1"), l.path("mal/src/FILONE.TMP"));
       l.config("rootdir/list.cfg", {"m1", "m2", "m3"});
       return RootsRun{.program = MERIVOL_RECOVER_BINARY,
                       .directory = "public/mnt",
                       .arguments = {"--finish", l.full("rootdir/list.cfg")}};
     },
     ""},
    // 7. Root's own mount of her directory, which no other user may enter: she still changes
    // what lies under it.
    {"RootsMountOfHerDirectory", false, {"--no-allow-other"}, run_on_the_mount, kAtStep1},
};

class FuseMountRun : public ::testing::TestWithParam<MountAttack> {
 protected:
  void SetUp() override {
    if (!user_.unavailable().empty()) GTEST_SKIP() << user_.unavailable();
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      GTEST_SKIP() << "no mount namespace of the test's own";
    }
  }
  TestUser user_;
};

TEST_P(FuseMountRun, IsRefusedAndNothingChanges) {
  const MountAttack& attack = GetParam();
  // What her mount needs, put back when the test ends.
  const SystemSetting fuse_conf("/etc/fuse.conf",
                                read_file_or_empty("/etc/fuse.conf") + "\nuser_allow_other\n");
  const SystemSetting fuse_device("/dev/fuse", 0666);
  if (!fuse_conf.unavailable().empty()) GTEST_SKIP() << fuse_conf.unavailable();
  if (!fuse_device.unavailable().empty()) GTEST_SKIP() << fuse_device.unavailable();
  const Layout layout(user_);
  fs::create_directories(layout.path("mal/src"));
  fs::create_directory(layout.path("public/mnt"));
  for (const char* name : {"m1", "m2", "m3"}) {
    write_file(layout.path("mal/src") / name, std::string("her ") + name + "\n");
  }
  user_.give(layout.path("mal"));
  user_.give(layout.path("public/mnt"));
  const RootsRun run = attack.prepare(layout);
  const BindfsMount mount(attack.hers ? &user_ : nullptr, attack.options, layout.path("mal/src"),
                          layout.path("public/mnt"));
  if (!mount.unavailable().empty()) GTEST_SKIP() << mount.unavailable();
  const auto before = layout.roots_entries();
  const auto hers_before = files_under(layout.path("mal/src"));

  const ProgramRun result = run_without_terminal(command_for(run, layout));

  if (attack.error_line.empty()) {
    EXPECT_TRUE(result.exit.exited && result.exit.code == 1) << describe(result.exit);
    EXPECT_TRUE(holds(result.standard_error, "access denied (error 75:")) << result.standard_error;
  } else {
    EXPECT_TRUE(exited_normally(result)) << describe(result.exit);
    EXPECT_EQ(last_line(result.standard_error), attack.error_line) << result.standard_error;
  }
  EXPECT_EQ(layout.roots_entries(), before);
  EXPECT_EQ(files_under(layout.path("mal/src")), hers_before);
}

INSTANTIATE_TEST_SUITE_P(Attacks, FuseMountRun, ::testing::ValuesIn(kMountAttacks), case_name);

// --- Mounts that show no permissions -------------------------------------------------------

// FAT and exFAT have no owners or modes, and ntfs-3g shows mode 0777: every directory looks
// writable by everyone. Where other users cannot enter the mount (FUSE without allow_other,
// or a mount point inside a directory only root may pass), that says nothing and root
// rotates; where they can (exfat-fuse and ntfs-3g mount with allow_other), root refuses.
struct OpenMount {
  FileSystemKind kind;
  bool refused;
};

void PrintTo(const OpenMount& c, std::ostream* out) { *out << name_of(c.kind); }

class ReachableMount : public ::testing::TestWithParam<OpenMount> {};

TEST_P(ReachableMount, RootRotatesOnlyWhereOthersCannotEnter) {
  if (::geteuid() != 0) GTEST_SKIP() << "the checks are root's";
  MountedFileSystem mount(GetParam().kind, ShownModes::kDriversOwn);
  if (!mount.unavailable().empty()) GTEST_SKIP() << mount.unavailable();
  // The mount point where others may reach it: its directory open to everyone.
  ASSERT_EQ(::chmod(mount.root().parent_path().c_str(), 0755), 0);
  const RotationSet files(RotationSet::slot_names(3), mount.root());
  mount.settle();

  const ProgramRun run = run_without_terminal(merivol_command(files.dir()));

  EXPECT_TRUE(exited_normally(run)) << describe(run.exit);
  if (GetParam().refused) {
    EXPECT_EQ(last_line(run.standard_error), kAtTheProbe) << run.standard_error;
    EXPECT_EQ(files.now(), files.untouched());
  } else {
    EXPECT_TRUE(holds(run.standard_error, "Successful")) << run.standard_error;
    EXPECT_EQ(files.now(), files.rotated());
  }
}

INSTANTIATE_TEST_SUITE_P(Mounts, ReachableMount,
                         ::testing::Values(OpenMount{FileSystemKind::kFat32, false},
                                           OpenMount{FileSystemKind::kExfat, true},
                                           OpenMount{FileSystemKind::kNtfs, true},
                                           OpenMount{FileSystemKind::kSshfs, false}),
                         [](const auto& param_info) {
                           return std::string(name_of(param_info.param.kind));
                         });

}  // namespace
}  // namespace merivol::testing
