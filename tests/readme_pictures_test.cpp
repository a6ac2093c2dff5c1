// The pictures of the status screen under docs/ are what the program draws now.
#include "docs/tools/readme_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/case_names.h"
#include "support/temp_dir.h"

namespace merivol::pictures {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// ReadmePicture, not in the tests' own.
void PrintTo(const ReadmePicture& p, std::ostream* out) { *out << p.file_name; }

}  // namespace merivol::pictures

namespace merivol::testing {
namespace {

using pictures::draw_picture;
using pictures::readme_pictures;
using pictures::ReadmePicture;

// "line N: KEPT -> DRAWN" for the first line that is not the same in both.
std::string first_difference(const std::string& kept, const std::string& drawn) {
  std::istringstream kept_lines(kept);
  std::istringstream drawn_lines(drawn);
  std::string a;
  std::string b;
  for (int line = 1;; ++line) {
    // Both streams are read in every round before either result is tested, so line N of one is
    // always held against line N of the other.
    const bool more_kept = static_cast<bool>(std::getline(kept_lines, a));
    const bool more_drawn = static_cast<bool>(std::getline(drawn_lines, b));
    // Reached only when all lines were equal. getline drops the "\n", so "x\n" and "x" both read
    // as the one line x and end here.
    if (!more_kept && !more_drawn) return "(none: only the line ends differ)";
    if (!more_kept) a = "(end of file)";
    if (!more_drawn) b = "(end of file)";
    if (a != b) return "line " + std::to_string(line) + ": " + a + "\n  now: " + b;
  }
}

class CommittedPicture : public ::testing::TestWithParam<ReadmePicture> {};

TEST_P(CommittedPicture, IsWhatTheProgramDrawsNow) {
  const ReadmePicture& picture = GetParam();
  const std::filesystem::path committed =
      std::filesystem::path(MERIVOL_SOURCE_DIR) / "docs" / picture.file_name;
  const std::string drawn = draw_picture(picture);
  ASSERT_TRUE(std::filesystem::exists(committed)) << committed << " is missing";
  const std::string kept = read_file(committed);
  // A plain comparison keeps both whole pictures out of the failure message, and first_difference
  // runs only when it fails.
  EXPECT_TRUE(kept == drawn)
      << "docs/" << picture.file_name
      << " is not what the program draws now; the first line that "
         "differs is\n  "
      << first_difference(kept, drawn)
      << "\nLook at the change, then refresh the pictures with:\n  cmake --build "
      << MERIVOL_BUILD_DIR << " --target pictures";
}

INSTANTIATE_TEST_SUITE_P(Docs, CommittedPicture, ::testing::ValuesIn(readme_pictures()), case_name);

}  // namespace
}  // namespace merivol::testing
