/*
 * Opens, probes and closes files by number in a scratch directory and compares the code of
 * whatever is raised, with 0 standing for nothing raised. The fixture fills the directory and
 * enters it, so the case tables can use relative names. The two failure tables run through
 * parameterised tests that also look at what a refusal leaves behind: a free number and, for
 * probes, no new entry. The other tests follow a number through its life: opened, refused a second
 * opening, read, closed and used again.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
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

// The descriptor the iterator itself holds on /proc/self/fd is counted too, so the result is only
// good for comparing two calls, where that extra one cancels out.
std::size_t open_descriptor_count() {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

// A Unix socket bound to `name` for as long as the object lives.
class BoundSocket {
 public:
  explicit BoundSocket(const char* name) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and its last byte is left alone, so the path stays terminated; a
    // longer name would be cut short.
    std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }
  ~BoundSocket() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;

 private:
  int fd_;
};

// A directory holding a regular file, a subdirectory, a FIFO and a socket, made the current
// directory so that the cases can name them as given.
class OpenTest : public ::testing::Test {
 protected:
  OpenTest() : cwd_(dir_.path()) {
    dir_.write("file", "A\r\nB\r\n");
    dir_.write("other", "other\r\n");
    fs::create_directory(dir_ / "dir");
    EXPECT_EQ(mkfifo("fifo", 0600), 0);
  }

  // The order of these members matters: cwd_ needs the path of dir_, and socket_ binds a relative
  // name, which lands in the scratch directory only once cwd_ has entered it.
  testing::TempDir dir_;
  testing::WorkingDirectory cwd_;
  BoundSocket socket_{"socket"};
  SystemFileServices files_;
};

struct OpenFailureCase {
  const char* label;
  std::string name;
  unsigned code;
  // Run as root, a name whose lookup fails is refused as one root cannot vouch for.
  unsigned code_as_root = 0;

  // A code_as_root of 0 means root gets the same code. "file/x" expects 76 from an ordinary user
  // and 75 from root.
  unsigned expected() const { return code_as_root != 0 && ::geteuid() == 0 ? code_as_root : code; }
};

// A name may have 127 bytes: that one is looked up and missing (53), while 128 bytes are refused
// as a bad name (64). The s suffix keeps the NUL inside the string; cut off there, "file\0x" would
// be "file", which exists and would open. Device names count in either case of letters, and with a
// tail after the colon.
const OpenFailureCase kInputFailures[] = {
    {"Missing", "missing", 53},
    {"LongestNameMissing", std::string(127, 'a'), 53},
    {"MissingDirectory", "nodir/file", 76},
    {"FileAsDirectory", "file/x", 76, 75},
    {"Empty", "", 64},
    {"Asterisk", "fil*", 64},
    {"QuestionMark", "fil?", 64},
    {"NulByte", "file\0x"s, 64},
    {"NameOf128Bytes", std::string(128, 'a'), 64},
    {"Directory", "dir", 75},
    {"Fifo", "fifo", 54},
    {"Socket", "socket", 54},
    {"NullDevice", "null:", 54},
    {"NullDeviceWithTail", "NULL:file", 54},
    {"Screen", "ScRn:", 54},
    {"Console", "cons:", 54},
    {"Printer", "lpt3:", 54},
    {"SerialPort", "com1:", 54},
};

class OpenInputFailureTest : public OpenTest,
                             public ::testing::WithParamInterface<OpenFailureCase> {};

// Code 52 shows that the failed open left number 1 unused, and the open after it that the number
// can still be taken.
TEST_P(OpenInputFailureTest, RaisesCodeNumberStaysFree) {
  EXPECT_EQ(failure_code([&] { files_.open_input(GetParam().name, 1); }), GetParam().expected());
  EXPECT_EQ(failure_code([&] { files_.file_length(1); }), 52u);
  files_.open_input("file", 1);
  EXPECT_EQ(files_.read_line(1), "A");
}

INSTANTIATE_TEST_SUITE_P(Names, OpenInputFailureTest, ::testing::ValuesIn(kInputFailures),
                         case_name);

// A plain missing name is not among these, since a probe creates it; only a missing directory is a
// failure.
const OpenFailureCase kProbeFailures[] = {
    {"MissingDirectory", "nodir/file", 76},
    {"Empty", "", 64},
    {"Asterisk", "new*", 64},
    {"NulByte", "new\0x"s, 64},
    {"NameOf128Bytes", std::string(128, 'a'), 64},
    {"Directory", "dir", 75},
    {"Fifo", "fifo", 54},
    {"Socket", "socket", 54},
};

class OpenProbeFailureTest : public OpenTest,
                             public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenProbeFailureTest, RaisesCodeCreatesNothing) {
  // Entries are counted before and after, so a file created under whatever name, such as a
  // shortened one, would show.
  const auto before = std::distance(fs::directory_iterator("."), {});
  EXPECT_EQ(failure_code([&] { files_.open_probe(GetParam().name, 1); }), GetParam().expected());
  EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), before);
  EXPECT_EQ(failure_code([&] { files_.file_length(1); }), 52u);
}

INSTANTIATE_TEST_SUITE_P(Names, OpenProbeFailureTest, ::testing::ValuesIn(kProbeFailures),
                         case_name);

TEST_F(OpenTest, ProbeCreatesAMissingFileEmpty) {
  files_.open_probe("new", 1);
  EXPECT_EQ(files_.file_length(1), 0u);
  files_.close_file(1);
  ASSERT_TRUE(dir_.exists("new"));
  EXPECT_EQ(fs::file_size(dir_ / "new"), 0u);
}

TEST_F(OpenTest, ProbeKeepsAnExistingFileAndGivesItsSize) {
  files_.open_probe("file", 1);
  // Two lines of one byte, each with CR and LF: 2 * (1 + 2) = 6.
  EXPECT_EQ(files_.file_length(1), 6u);
  files_.close_file(1);
  EXPECT_EQ(dir_.read("file"), "A\r\nB\r\n");
}

TEST_F(OpenTest, ProbeOpensAReadOnlyFile) {
  fs::permissions(dir_ / "file", fs::perms::owner_read | fs::perms::group_read);
  files_.open_probe("file", 1);
  EXPECT_EQ(files_.file_length(1), 6u);
  files_.close_file(1);
  EXPECT_EQ(dir_.read("file"), "A\r\nB\r\n");
}

// The umask in force for as long as the object lives.
class UmaskInForce {
 public:
  // umask returns the mask it replaces, which the destructor puts back. The mask belongs to the
  // whole process, so it must not outlive the test.
  explicit UmaskInForce(mode_t mask) : before_(::umask(mask)) {}
  ~UmaskInForce() { ::umask(before_); }
  UmaskInForce(const UmaskInForce&) = delete;
  UmaskInForce& operator=(const UmaskInForce&) = delete;

 private:
  mode_t before_;
};

struct CreatedModeCase {
  const char* name;
  mode_t umask;
  mode_t mode;  // of the file the probe creates
};

class ProbedFile : public OpenTest, public ::testing::WithParamInterface<CreatedModeCase> {};

// Whatever the umask takes away, the owner keeps write permission; the rest follows the umask.
TEST_P(ProbedFile, OwnerMayWriteRestAsUmaskSays) {
  const CreatedModeCase& c = GetParam();
  {
    // The scope ends right after the probe, so only the creation runs under the case's mask.
    const UmaskInForce mask(c.umask);
    files_.open_probe("new", 1);
  }
  // The length can still be asked for where the new file has mode 0200, which lets nobody read it.
  EXPECT_EQ(files_.file_length(1), 0u);
  files_.close_file(1);
  struct stat status {};
  ASSERT_EQ(::stat("new", &status), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(status.st_mode & 07777, c.mode);
  files_.delete_file("new");
  EXPECT_FALSE(dir_.exists("new"));
}

// The expected mode is 0666 without the umask's bits, with 0200 then added. For 0277 that is 0400,
// then 0600; for 0777 nothing is left but the added 0200.
INSTANTIATE_TEST_SUITE_P(Umask, ProbedFile,
                         ::testing::Values(CreatedModeCase{"Usual", 022, 0644},
                                           CreatedModeCase{"GroupWrites", 002, 0664},
                                           CreatedModeCase{"NoWriteForAnyone", 0222, 0644},
                                           CreatedModeCase{"OwnerReadOnly", 0277, 0600},
                                           CreatedModeCase{"NoPermissionAtAll", 0777, 0200}),
                         case_name);

TEST_F(OpenTest, NamesAreUsedWithoutChangeOfCase) {
  dir_.write("Mixed", "m\r\n");
  EXPECT_EQ(failure_code([&] { files_.open_input("MIXED", 1); }), 53u);
  files_.open_input("Mixed", 1);
  EXPECT_EQ(files_.read_line(1), "m");
}

// Opening the keyboard succeeds and takes the number; the failure comes with the first use. After
// the close the same call gives 52, so the number was given back.
TEST_F(OpenTest, KeyboardOpensAndItsFirstEndTestRaisesWrongDeviceUse) {
  files_.open_input("kybd:", 1);
  EXPECT_EQ(failure_code([&] { files_.at_end(1); }), 54u);
  files_.close_file(1);
  EXPECT_EQ(failure_code([&] { files_.at_end(1); }), 52u);
}

TEST_F(OpenTest, AnOpenNumberRaisesAlreadyOpenAndTheOpenFileStaysUsable) {
  files_.open_input("file", 1);
  EXPECT_EQ(failure_code([&] { files_.open_input("other", 1); }), 55u);
  EXPECT_EQ(failure_code([&] { files_.open_probe("new", 1); }), 55u);
  // The number is checked before the name is acted on: a probe refused with 55 must not have
  // created its file.
  EXPECT_FALSE(dir_.exists("new"));
  EXPECT_EQ(files_.read_line(1), "A");
  EXPECT_EQ(files_.read_line(1), "B");
  EXPECT_TRUE(files_.at_end(1));
}

TEST_F(OpenTest, AFreeNumberRaisesNotOpenAndClosingItDoesNothing) {
  EXPECT_EQ(failure_code([&] { files_.at_end(1); }), 52u);
  EXPECT_EQ(failure_code([&] { files_.read_line(1); }), 52u);
  EXPECT_EQ(failure_code([&] { files_.file_length(1); }), 52u);
  EXPECT_EQ(failure_code([&] { files_.close_file(1); }), 0u);
}

TEST_F(OpenTest, ClosingGivesTheHandlesBack) {
  // Taken after the fixture is built, so the socket's descriptor is in both counts.
  const std::size_t before = open_descriptor_count();
  files_.open_input("file", 1);
  files_.open_probe("other", 2);
  files_.close_file(1);
  EXPECT_EQ(failure_code([&] { files_.at_end(1); }), 52u);
  // Number 1 is used again after its close, so close_all has two open files to give back, 1 and 2.
  files_.open_input("file", 1);
  files_.close_all();
  EXPECT_EQ(open_descriptor_count(), before);
  EXPECT_EQ(failure_code([&] { files_.file_length(1); }), 52u);
  EXPECT_EQ(failure_code([&] { files_.file_length(2); }), 52u);
}

}  // namespace
}  // namespace merivol
