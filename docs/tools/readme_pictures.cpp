/*
 * Makes each README picture from a real run: a table entry supplies the input files and title, a
 * fresh directory receives the files, and the program's final screen there becomes the SVG. The
 * title is passed on without being compared with the screen, so a changed message needs a changed
 * title.
 */
#include "readme_pictures.h"

#include "screen_svg.h"
#include "support/merivol_command.h"
#include "support/pty_terminal.h"
#include "support/status_picture.h"
#include "support/temp_dir.h"

namespace merivol::pictures {

using testing::config_file;

const std::vector<ReadmePicture>& readme_pictures() {
  // Built on the first call and kept until exit, so the returned reference stays valid. An outcome
  // is chosen by what is left out: ErrorLine lists tuesday.txt but does not supply it.
  static const std::vector<ReadmePicture> pictures = {
      {"Rotated",
       "screen-rotated.svg",
       "merivol after rotating three files: Successful",
       {{"MERIVOL.CFG", config_file({"monday.txt", "tuesday.txt", "wednesday.txt"})},
        {"monday.txt", "Ann"},
        {"tuesday.txt", "Bob"},
        {"wednesday.txt", "Cy"}}},
      {"OnlyOneFile",
       "screen-only-one-file.svg",
       "merivol with a list of one file: ERROR, ONLY 1 FILE!!",
       {{"MERIVOL.CFG", config_file({"monday.txt"})}, {"monday.txt", "Ann"}}},
      {"NoConfigFile",
       "screen-no-config-file.svg",
       "merivol without a configuration file: ERROR, NO CONFIG FILE!!",
       {}},
      {"ErrorLine",
       "screen-error-line.svg",
       "merivol when the second listed file is missing: Error 53 at pgm-ctr: 1746",
       {{"MERIVOL.CFG", config_file({"monday.txt", "tuesday.txt", "wednesday.txt"})},
        {"monday.txt", "Ann"},
        {"wednesday.txt", "Cy"}}},
  };
  return pictures;
}

// The 8 x 64 area gives an SVG of 784 x 208 units: 64 * 12 + 2 * 8 wide, 8 * 24 + 2 * 8 high.
std::string draw_picture(const ReadmePicture& picture) {
  const testing::TempDir dir;
  // The files must be in place before the run starts, since the program reads them from this
  // directory.
  testing::write_files(dir, picture.files);
  const testing::TerminalRun run =
      testing::run_in_terminal(testing::merivol_command(dir), {25, 80});
  // Rows 1 to 8 (the frame and the error line) and the 61 columns of the frame with a few to
  // spare, so that every picture has the same size.
  return screen_svg(run.screen, {8, 64}, picture.title);
}

}  // namespace merivol::pictures
