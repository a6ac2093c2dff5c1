#pragma once

// The runs that reach each outcome of the status screen, and those that a failing operation
// ends, shared by the end-to-end tests of every build: the files before, the arguments, what
// the screen shows and the files after.
#include <ostream>
#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/expected_screen.h"
#include "support/file_set.h"

namespace merivol::testing {

// F01.DAT to F<count>.DAT.
std::vector<std::string> numbered_names(int count);
// Those files holding "1" to "<count>", each moved `shift` names back along the list.
FileSet numbered_files(int count, int shift);

// A.DAT, B.DAT and C.DAT holding a, b and c, listed in that order, and after one rotation.
extern const std::string kThreeFileConfig;
extern const FileSet kThreeFiles;
extern const FileSet kThreeFilesRotated;

struct OutcomeCase {
  std::string name;
  std::vector<std::string> arguments;
  FileSet before;
  std::vector<Paint> outcome;
  FileSet after;  // every file of the directory after the run
};

// Rotated three and rotated ten (from a named list whose twelfth line must not take part),
// too few files, and no configuration file.
std::vector<OutcomeCase> outcome_cases();

// A run that a failing operation ends the same way on every host: the frame without values
// and this error line on row 8. Where the cursor then stands is each host's.
struct ErrorLineCase {
  std::string name;
  std::vector<std::string> arguments;
  FileSet before;
  std::string error_line;
  FileSet after;
};

// A missing second file (step 1 done and staying done), a named list that does not exist, and
// FILONE.TMP in use before the run; every name is a DOS name.
std::vector<ErrorLineCase> error_line_cases();

}  // namespace merivol::testing
