// Writes the README's pictures of the status screen, each made from a run of the program:
//   merivol_pictures DIRECTORY
// `cmake --build build --target pictures` runs it on docs/ of the source tree.
#include <filesystem>
#include <iostream>

#include "readme_pictures.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: merivol_pictures DIRECTORY\n";
    return 2;
  }
  const std::filesystem::path directory = argv[1];
  for (const merivol::pictures::ReadmePicture& picture : merivol::pictures::readme_pictures()) {
    merivol::testing::write_file(directory / picture.file_name,
                                 merivol::pictures::draw_picture(picture));
    std::cout << (directory / picture.file_name).string() << "\n";
  }
  return 0;
}
