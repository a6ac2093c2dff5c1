/*
 * Holds the help and version texts and decides whether an option word asks for one of them.
 * answer_help_or_version hands the word to text_for, which picks a text or gives back an empty
 * view; a text that is not empty goes to standard output, and the true result tells the caller to
 * stop there. The host is a parameter all the way down, so both help texts are in every build and
 * either can be asked for. The texts are constants, and no state is kept between calls.
 */
#include "process/usage.h"

#include "process/standard_output.h"

namespace merivol {
namespace {

// The texts of each host. They differ where the hosts do: where the screen goes, how a
// configuration file is written, and where the manual is.
constexpr std::string_view kPosixUsage =
    "Usage: merivol [CONFIG-FILE]\n"
    "       merivol --help | --version\n"
    "\n"
    "Rotates the names of 2 to 10 files listed in a configuration file: each file\n"
    "takes the name of the file listed before it, and the first file takes the\n"
    "last name. The renames go through FILONE.TMP in the current directory and\n"
    "never replace a file. Without CONFIG-FILE the list is MERIVOL.CFG in the\n"
    "current directory. A status screen is drawn on the controlling terminal.\n"
    "\n"
    "Configuration file:\n"
    "  Line 1 is not used (a title). Lines 2 to 11 are file names, as written.\n"
    "  Only CR ends a line: CR LF is normal, a file with LF endings is one line.\n"
    "  The list ends before the first empty line after line 2; 0x1A ends the data.\n"
    "  Fewer than two names shows \"ONLY 1 FILE!!\" and renames nothing.\n"
    "  To write one: printf 'Roster\\r\\na.txt\\r\\nb.txt\\r\\n' > MERIVOL.CFG\n"
    "\n"
    "An error line such as \"Error 58 at pgm-ctr: 1626\" says what failed (58: the\n"
    "new name is in use, often a FILONE.TMP left by an earlier failed run) and at\n"
    "which step of the run; renames done before it stay done. The exit status is\n"
    "0, after an error line too, unless a signal such as SIGTERM ends the run.\n"
    "Every code and step: man merivol (ERRORS, RECOVERY; man -l man/merivol.1 in\n"
    "the source tree). merivol-recover puts the names back in one command.\n"
    "A configuration file named --help or --version is given as ./--help.\n";

// The echo example has no blank before each & because cmd's echo would write that blank to the
// file, where names are taken as written.
constexpr std::string_view kWindowsUsage =
    "Usage: merivol [CONFIG-FILE]\n"
    "       merivol --help | /? | --version\n"
    "\n"
    "Rotates the names of 2 to 10 files listed in a configuration file: each file\n"
    "takes the name of the file listed before it, and the first file takes the\n"
    "last name. The renames go through FILONE.TMP in the current directory and\n"
    "never replace a file. Without CONFIG-FILE the list is MERIVOL.CFG in the\n"
    "current directory. A status screen is drawn in the console window.\n"
    "CONFIG-FILE is the rest of the command line as typed, quotes included.\n"
    "\n"
    "Configuration file:\n"
    "  Line 1 is not used (a title). Lines 2 to 11 are file names, as written.\n"
    "  Only CR ends a line: CR LF is normal, a file with LF endings is one line.\n"
    "  The list ends before the first empty line after line 2; 0x1A ends the data.\n"
    "  Fewer than two names shows \"ONLY 1 FILE!!\" and renames nothing.\n"
    "  Notepad saves CR LF lines, and so does cmd's echo:\n"
    "    (echo Roster& echo a.txt& echo b.txt) > MERIVOL.CFG\n"
    "\n"
    "An error line such as \"Error 58 at pgm-ctr: 1626\" says what failed (58: the\n"
    "new name is in use, often a FILONE.TMP left by an earlier failed run) and at\n"
    "which step of the run; renames done before it stay done. The exit code is\n"
    "0, after an error line too, unless closing the console window ends the run.\n"
    "Every code and step, and how to put the names back: merivol.txt beside\n"
    "merivol.exe (sections ERRORS and RECOVERY).\n"
    "A configuration file named --help or --version is given as .\\--help.\n";

// The version has one source, the project version the build passes in.
constexpr std::string_view kVersion = "merivol " MERIVOL_VERSION "\n";

// "/?" asks for help on Windows only, where it can never name a file.
std::string_view text_for(std::string_view option, Host host) {
  // With Host::kPosix the word "/?" matches nothing here and stays a command tail, since it can be
  // a path there.
  if (option == "--help" || (host == Host::kWindows && option == "/?")) return usage_text(host);
  if (option == "--version") return kVersion;
  // An empty view means "not one of these options". That works only while neither help text nor
  // the version text is empty.
  return {};
}

}  // namespace

// The view refers to a string literal, so it stays valid for the whole run and the caller has
// nothing to keep alive.
std::string_view usage_text(Host host) {
  return host == Host::kWindows ? kWindowsUsage : kPosixUsage;
}

std::string_view version_text() { return kVersion; }

bool answer_help_or_version(std::optional<std::string_view> option, Host host) {
  // No option word at all, which must be ruled out before the dereference below.
  if (!option) return false;
  const std::string_view text = text_for(*option, host);
  // The comparison was exact, so "--help x" or "--Help" ends here with nothing written.
  if (text.empty()) return false;
  // Written as it stands: each text already ends in its own newline.
  write_standard_output(text);
  return true;
}

}  // namespace merivol
