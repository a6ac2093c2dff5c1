#pragma once

#include <string>
#include <vector>

#include "support/file_set.h"

namespace merivol::pictures {

// One picture of the README: the run it shows and the file under docs/ it is kept in.
struct ReadmePicture {
  std::string name;       // for the test of the committed file
  std::string file_name;  // under docs/
  std::string title;
  testing::FileSet files;  // the directory the program runs in, with MERIVOL.CFG
};

// The three outcomes and an error line.
const std::vector<ReadmePicture>& readme_pictures();

// Runs the program as a user would, on a 25 x 80 terminal, and returns the SVG of the rows
// and columns the status screen uses.
std::string draw_picture(const ReadmePicture& picture);

}  // namespace merivol::pictures
