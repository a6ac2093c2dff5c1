/*
 * Builds the texts of the recovery and returns them as strings or lines. A name goes in through
 * shell_word, which spells it for the host's shell, and an action through command_for. state_lines
 * and plan_lines tell of a rotation whose stopping point is known; puzzle_text and puzzle_lines
 * serve the other states, and use the first two again when several readings fit. Names are passed
 * about as positions in one ChainNames, so a state, a plan or an obstacle must belong to the names
 * given with it.
 */
#include "recover/recover_texts.h"

#include <algorithm>

#include "recover/system_messages.h"

namespace merivol::recover {
namespace {

// The texts of each host differ where the hosts do: the commands a person would type, the
// signals, and where the manual is.
constexpr std::string_view kPosixUsage =
    "Usage: merivol-recover [--finish | --undo] [--clear-share-lock] [CONFIG-FILE]\n"
    "       merivol-recover --list [CONFIG-FILE]\n"
    "       merivol-recover --help | --version\n"
    "\n"
    "Puts the names right after a run of merivol that was cut short (a kill, a\n"
    "power loss, a failed rename) and left FILONE.TMP behind. Until then every\n"
    "later run stops at its first step and changes nothing: with \"Error 53\" while\n"
    "the first listed name is free, with \"Error 58\" once it holds a file again.\n"
    "CONFIG-FILE is the configuration file of that run (MERIVOL.CFG when none is\n"
    "given), read as merivol reads it; run merivol-recover in the directory merivol\n"
    "ran in. Where the rotation stopped is read from the names alone.\n"
    "\n"
    "  (no option)  only report: where the rotation stopped, and what --finish and\n"
    "               --undo would do, as mv -n commands. Nothing changes.\n"
    "  --finish     do the rest of the rotation.\n"
    "  --undo       put the names back as they were before the run.\n"
    "  --list       print the names a run of merivol would rotate, in order, one\n"
    "               shell word a line (none for fewer than two), for scripts such\n"
    "               as merivol-checked. Nothing changes.\n"
    "  --clear-share-lock\n"
    "               first remove the share lock that a run killed on a network\n"
    "               share left (the report says when); make sure no other machine\n"
    "               works on the names first. With --finish or --undo, or alone.\n"
    "\n"
    "No rename replaces a file. Every name a mode needs is checked before its first\n"
    "rename, and nothing changes when one is missing or taken. Ctrl+C and every\n"
    "other signal sent to end the process (SIGTERM, SIGHUP, SIGUSR1, ...) wait\n"
    "until the last rename is done; SIGKILL cannot wait.\n"
    "\n"
    "Exit status: 0 when the set is whole (or nothing needed recovering); 1 when it\n"
    "still needs recovering, or a mode refused or stopped; 2 for a bad command line\n"
    "or a configuration file that cannot be read. With --list: 0 once the names are\n"
    "printed, 1 when one holds a line feed (nothing printed), 2 as above.\n"
    "More: man merivol-recover.\n";

constexpr std::string_view kWindowsUsage =
    "Usage: merivol-recover [--finish | --undo] [CONFIG-FILE]\n"
    "       merivol-recover --list [CONFIG-FILE]\n"
    "       merivol-recover --help | /? | --version\n"
    "\n"
    "Puts the names right after a run of merivol that was cut short (the console\n"
    "closed, a power loss, a failed rename) and left FILONE.TMP behind. Until then\n"
    "every later run stops at its first step and changes nothing: with \"Error 53\"\n"
    "while the first listed name is free, with \"Error 58\" once it holds a file\n"
    "again. CONFIG-FILE is the configuration file of that run (MERIVOL.CFG when\n"
    "none is given), read as merivol reads it, the rest of the command line as\n"
    "typed; run merivol-recover in the directory merivol ran in. Where the rotation\n"
    "stopped is read from the names alone.\n"
    "\n"
    "  (no option)  only report: where the rotation stopped, and what --finish and\n"
    "               --undo would do, as move commands. Nothing changes.\n"
    "  --finish     do the rest of the rotation.\n"
    "  --undo       put the names back as they were before the run.\n"
    "  --list       print the names a run of merivol would rotate, in order, one\n"
    "               word of cmd a line (none for fewer than two), for scripts.\n"
    "               Nothing changes.\n"
    "\n"
    "No rename replaces a file. Every name a mode needs is checked before its first\n"
    "rename, and nothing changes when one is missing or taken. Ctrl+C, Ctrl+Break\n"
    "and closing the console window wait until the last rename is done.\n"
    "\n"
    "Exit code: 0 when the set is whole (or nothing needed recovering); 1 when it\n"
    "still needs recovering, or a mode refused or stopped; 2 for a bad command line\n"
    "or a configuration file that cannot be read. With --list: 0 once the names are\n"
    "printed, 1 when one holds a line feed (nothing printed), 2 as above.\n"
    "More: merivol-recover.txt.\n";

// MERIVOL_VERSION has to be a macro that expands to a string literal: the three pieces are joined
// at compile time.
constexpr std::string_view kVersion = "merivol-recover " MERIVOL_VERSION "\n";

struct CodeMeaning {
  ErrorCode code;
  std::string_view meaning;
};

// What each code the file services raise stands for, in the words of merivol's error table.
constexpr CodeMeaning kCodeMeanings[] = {
    {ErrorCode::kOutOfMemory, "out of memory"},
    {ErrorCode::kLineTooLong, "a line over 32,750 bytes"},
    {ErrorCode::kInternalFailure, "internal failure"},
    {ErrorCode::kFileNumberNotOpen, "file number not open"},
    {ErrorCode::kFileNotFound, "file not found"},
    {ErrorCode::kWrongDeviceUse, "not a regular file"},
    {ErrorCode::kFileNumberAlreadyOpen, "file number already open"},
    {ErrorCode::kDeviceFailure, "device failure"},
    {ErrorCode::kNewNameInUse, "new name in use, or the rename was refused"},
    {ErrorCode::kReadPastEnd, "read past the end"},
    {ErrorCode::kBadFileName, "bad file name"},
    {ErrorCode::kTooManyOpenFiles, "too many open files"},
    {ErrorCode::kNoSuchDevice, "no such device"},
    {ErrorCode::kWriteProtected, "write protected or locked"},
    {ErrorCode::kDriveNotReady, "drive not ready"},
    {ErrorCode::kMediaFault, "media fault"},
    {ErrorCode::kRenameAcrossDrives, "rename across file systems"},
    {ErrorCode::kAccessDenied, "access denied"},
    {ErrorCode::kPathNotFound, "path not found"},
};

// The bytes that sh (dash), bash and zsh, with their default options, all take as themselves
// anywhere in a word: no quoting, glob, expansion or history character. A tilde is never bare
// (bash expands it after "=" and ":" too), and a word that begins with "=" is a path search in
// zsh.
bool bare_in_posix_shells(std::string_view name) {
  // The ranges do not ask the locale, as isalnum would. A byte from 0x80 up fails them whether
  // char is signed or not, so a name with an accented letter gets quotes.
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_./+,:@%=-").find(c) != std::string_view::npos;
  };
  // An empty name is not bare: without quotes it would vanish from the command line, and the next
  // word would take its place. The test also keeps front() off an empty view.
  return !name.empty() && name.front() != '=' && std::all_of(name.begin(), name.end(), plain);
}

bool control_byte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The length of the UTF-8 sequence that `text` begins with when it is one printable character
// (no control character of C0 or C1, no overlong form or surrogate); 0 when it is not.
std::size_t printable_character_length(std::string_view text) {
  // Reads without a bounds check, and byte(0) is read at once, so the text must not be empty. Both
  // loops that call this run while the name has bytes left.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return control_byte(lead) ? 0 : 1;
  std::size_t length = 0;
  // The range allowed for the second byte. Four lead bytes narrow it below; later bytes have the
  // full range 0x80 to 0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // 0xE0 0x80 0x80 would spell U+0000 in three bytes, so here the second byte starts at 0xA0,
    // where U+0800 begins. After 0xED it stops at 0x9F, as 0xED 0xA0 0x80 would be the surrogate
    // U+D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // 0xF0 0x90 0x80 0x80 is U+10000, the first character that needs four bytes, and 0xF4 0x8F
    // 0xBF 0xBF is U+10FFFF, the last one.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, so that byte(1) and the loop below stay inside a name that is cut
  // off in the middle of a character.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  // U+0080 to U+009F are the C1 control characters.
  if (lead == 0xC2 && byte(1) <= 0x9F) return 0;
  return length;
}

// `name` in the $'...' form of bash and zsh, each byte that is no printable character as an
// escape, so that the report shows it without sending it to the terminal.
std::string escaped_word(std::string_view name) {
  // Printable characters are taken whole and anything else byte by byte. A C1 control character
  // such as 0xC2 0x85 becomes two escapes, \302\205, since its second byte is no character by
  // itself either.
  std::string word = "$'";
  while (!name.empty()) {
    const std::size_t length = printable_character_length(name);
    if (length > 0) {
      if (name.front() == '\\' || name.front() == '\'') word += '\\';
      word.append(name.substr(0, length));
      name.remove_prefix(length);
      continue;
    }
    const auto byte = static_cast<unsigned char>(name.front());
    if (byte == '\t') {
      word += "\\t";
    } else if (byte == '\n') {
      word += "\\n";
    } else {
      word += '\\';
      // Three octal digits without exception, high bits first: the shell reads at most three, so a
      // digit that follows in the name is not drawn into the escape. Byte 0x1B gives \033.
      for (const int shift : {6, 3, 0}) word += static_cast<char>('0' + ((byte >> shift) & 7));
    }
    name.remove_prefix(1);
  }
  return word + "'";
}

// Why a POSIX shell cannot be given `name` from the report: what the terminal shows of it is
// not what it is, so a command copied from there would name another file.
std::string posix_unwritable_reason(std::string_view name) {
  bool control = false;
  bool not_utf8 = false;
  while (!name.empty()) {
    const std::size_t length = printable_character_length(name);
    if (length > 0) {
      name.remove_prefix(length);
      continue;
    }
    const auto byte = static_cast<unsigned char>(name.front());
    // A lead byte of C1 (0xC2 0x80 to 0x9F) is a control character too.
    const bool c1 = byte == 0xC2 && name.size() > 1 &&
                    static_cast<unsigned char>(name[1]) >= 0x80 &&
                    static_cast<unsigned char>(name[1]) <= 0x9F;
    (control_byte(byte) || c1 ? control : not_utf8) = true;
    // A C1 character goes as a pair. If one byte were taken, the second would be met alone and set
    // not_utf8 as well.
    name.remove_prefix(c1 ? 2 : 1);
  }
  // A control character is named before bad UTF-8 when a name holds both, whichever comes first in
  // it.
  if (control) return "holds a control character, which a terminal does not show as it is";
  if (not_utf8) return "holds bytes that are not UTF-8, which a terminal does not show as they are";
  return "";
}

// Why cmd cannot be given `name`: what it changes even inside double quotes, typed at its
// prompt or in a batch file.
std::string cmd_unwritable_reason(std::string_view name) {
  // The first such character decides the reason: for a!b%c it is the one about "!". Bytes from
  // 0x80 up pass.
  for (const char c : name) {
    if (c == '%') {
      return "holds %, which cmd changes even in double quotes: %OS% becomes the value of OS, "
             "and a batch file drops a lone %";
    }
    if (c == '!') {
      return "holds !, which cmd changes even in double quotes once delayed expansion is on "
             "(cmd /V:ON): !OS! becomes the value of OS";
    }
    if (c == '"') return "holds a double quote, which cmd has no way to write inside double quotes";
    if (control_byte(static_cast<unsigned char>(c))) {
      return "holds a control character, which a console does not show as it is";
    }
  }
  return "";
}

// The name of position `i` as the lines show it.
std::string word(const ChainNames& names, int i) { return shell_word(names[i].name); }

std::string first_named(const ChainNames& names, int original) {
  return "the file first named " + word(names, original);
}

// "  name   ", the names in one column.
std::string name_column(const ChainNames& names, int i, std::size_t width) {
  // width must be at least the length of the shown name, or the unsigned subtraction wraps to a
  // huge count. column_width over the same names ensures that: with width 10, a name of 6 bytes
  // gets 6 blanks.
  const std::string name = word(names, i);
  return "  " + name + std::string(width + 2 - name.size(), ' ');
}

// Measures the names as shell_word shows them, since quotes and escapes lengthen them: the name a
// b counts 5 bytes, not 3.
std::size_t column_width(const ChainNames& names) {
  std::size_t width = 0;
  for (const ChainName& name : names) width = std::max(width, shell_word(name.name).size());
  return width;
}

// holding says what the name should have at this moment of the rotation, names[i] what was found
// there. For a file and for a free name the two are compared and a difference is told; a claim is
// told as it is.
std::string name_line(const ChainNames& names, int i, const Holding& holding, std::size_t width) {
  const std::string line = name_column(names, i, width);
  switch (holding.kind) {
    case Holding::Kind::kClaim:
      return line + "is an empty file that claims the name for " + first_named(names, holding.file);
    case Holding::Kind::kFile:
      if (names[i].free()) {
        return line + "is missing: it should hold " + first_named(names, holding.file);
      }
      return line + "holds " + first_named(names, holding.file);
    case Holding::Kind::kFree:
      break;
  }
  return line + (names[i].free() ? "is free" : "is in use, and should be free");
}

// A command inside a sentence.
std::string quoted(const std::string& command) {
  std::string text = "\"";
  return text.append(command).append("\"");
}

// n files take n + 1 steps, as one file goes by way of FILONE.TMP: for 3 files the text is " of
// 4".
std::string steps_of(int n) { return " of " + std::to_string(n + 1); }

// How the step was cut off, for the first line of the report.
std::string cut_text(const ChainState& state, const ChainNames& names) {
  const std::string source = word(names, state.first);
  const std::string target = word(names, state.second);
  switch (state.cut) {
    case ChainState::Cut::kSameContents:
      return source + " and " + target +
             " hold the same bytes (the new name linked, where this file system cannot tell one "
             "file under two names from two copies; the link not yet taken back, or the old "
             "name not yet removed).";
    case ChainState::Cut::kClaim:
      return target + " is an empty file that claims the new name, and " + source +
             " still holds the file to move (the rename over the claim not yet done).";
    case ChainState::Cut::kBothNames:
    case ChainState::Cut::kNone:
      break;
  }
  return source + " and " + target +
         " are two names of one file (linked to the new name, the old one not yet removed).";
}

// Inside single quotes a POSIX shell has no escape, so a quote in the name closes the string, adds
// an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string single_quoted(std::string_view name) {
  std::string quoted = "'";
  for (const char c : name) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// What a FILONE.TMP that no run of this list left may be, and what to do with it; no full
// stop.
std::string where_a_temporary_comes_from(Host host) {
  const std::string move_away = host == Host::kWindows ? "move /-Y \"FILONE.TMP\" \"OTHER-NAME\""
                                                       : "mv -n FILONE.TMP OTHER-NAME";
  return "Look at what it holds: a run of merivol here with another configuration file may "
         "have left it (then run merivol-recover here with that file), and a run with this list "
         "cut short in another directory left its FILONE.TMP there (then run merivol-recover in "
         "that directory). If it belongs to no rotation, move it out of the way (" +
         move_away + ") and run merivol-recover again";
}

// What the name at `i` is now, as the names are read: free, a file, an empty one, or another
// name of a file another name holds.
std::string as_it_is(const ChainNames& names, int i, std::size_t width) {
  const std::string line = name_column(names, i, width);
  if (!names[i].usable) return line + "is a name no rename accepts";
  if (names[i].free()) return line + "is free";
  // Looks at earlier positions alone, so of two names of one file the first is told as its holder
  // and the second points back to it. Positions that named_before reports are passed over, as
  // puzzle_lines prints no line for them.
  for (int j = 0; j < i; ++j) {
    if (!named_before(names, j) && two_names_of_one_file(names[j], names[i])) {
      return line + "is another name of the file " + word(names, j) + " holds";
    }
  }
  return line + (names[i].now.empty_file ? "is an empty file" : "holds a file");
}

}  // namespace

std::string_view recover_usage_text(Host host) {
  return host == Host::kWindows ? kWindowsUsage : kPosixUsage;
}
std::string_view recover_version_text() { return kVersion; }

std::string unlistable_name_text(int position, std::string_view config_name) {
  return "--list cannot print the names of " + shell_word(config_name) + ": the name on its line " +
         std::to_string(position + 1) +
         " holds a line feed, and a name is printed as one word on a line of its own";
}

// On Windows nothing inside the quotes is escaped, so a name still has to pass unwritable_reason
// before it goes into a command. Elsewhere the escapes are tried before the single quotes, which
// would send control bytes to the terminal as they are: a.txt stays bare, my file becomes 'my
// file', and a, tab, b becomes $'a\tb'.
std::string shell_word(std::string_view name, Host host) {
  if (host == Host::kWindows) return std::string("\"").append(name).append("\"");
  if (bare_in_posix_shells(name)) return std::string(name);
  if (!posix_unwritable_reason(name).empty()) return escaped_word(name);
  return single_quoted(name);
}

// Unlike shell_word, this never uses the $'...' form, which belongs to bash and zsh: control bytes
// go into single quotes unchanged. A line feed would split the word over two lines;
// unlistable_name_text is the message for that.
std::string listed_word(std::string_view name, Host host) {
  if (host == Host::kWindows || bare_in_posix_shells(name)) return shell_word(name, host);
  return single_quoted(name);
}

// Empty when the name can be written. Otherwise the reason starts with its verb, because callers
// put it straight after the name in a sentence.
std::string unwritable_reason(std::string_view name, Host host) {
  return host == Host::kWindows ? cmd_unwritable_reason(name) : posix_unwritable_reason(name);
}

// A name as the argument of a command. One that begins with "-" would be read as an option by mv,
// rm or cmp, so it gets a directory in front: -old becomes ./-old. The options of cmd's commands
// begin with "/", so there the name stays as it is.
std::string command_word(std::string_view name, Host host) {
  if (host != Host::kWindows && name.starts_with('-')) {
    return shell_word(std::string("./").append(name), host);
  }
  return shell_word(name, host);
}

// In the removal of a copy or a second name, from is the name that goes and to the one that keeps
// the file. For a claim, from is the claim, and its command does not mention to.
std::string command_for(const Action& action, const ChainNames& names, Host host) {
  const std::string from = command_word(names[action.from].name, host);
  const std::string to = command_word(names[action.to].name, host);
  // cmd's move asks before it would replace a file with /-Y, at the prompt and in a batch file
  // alike; a plain move in a batch file replaces it without asking.
  if (host == Host::kWindows) {
    switch (action.kind) {
      case Action::Kind::kRename:
        return "move /-Y " + from + " " + to;
      case Action::Kind::kRemoveCopy:
        // fc /b succeeds when it finds no difference, and && lets del run in that case alone.
        return "fc /b " + from + " " + to + " >nul && del " + from;
      case Action::Kind::kRemoveSecondName:
      case Action::Kind::kRemoveClaim:
        break;
    }
    return "del " + from;
  }
  // Joined with && to a test in the three removals below, so rm does not run when the names have
  // changed since the report was printed.
  const std::string remove = " && rm " + from;
  switch (action.kind) {
    case Action::Kind::kRename:
      return "mv -n " + from + " " + to;
    case Action::Kind::kRemoveSecondName:
      // -ef holds when both names lead to the same file, by device and inode, so the file stays
      // under the other name.
      return "[ " + from + " -ef " + to + " ]" + remove;
    case Action::Kind::kRemoveCopy:
      // The two names are not known to be one file here, so their bytes are compared instead. cmp
      // -s prints nothing and succeeds when they are equal.
      return "cmp -s " + from + " " + to + remove;
    case Action::Kind::kRemoveClaim:
      break;
  }
  // A claim is a regular file of length 0: -f asks for the first, ! -s for the second.
  return "[ -f " + from + " ] && [ ! -s " + from + " ]" + remove;
}

std::vector<std::string> plan_lines(Mode mode, std::string_view heading, const Plan& plan,
                                    const ChainNames& names, Host host) {
  // Names are checked over the whole plan before any command is written, so the answer is the full
  // list or one sentence. Half a list, if typed, would stop the rotation in the middle again.
  for (const Action& action : plan) {
    for (const int name : {action.from, action.to}) {
      const std::string why = unwritable_reason(names[name].name, host);
      if (why.empty()) continue;
      // The colon announces a list that does not follow here: "... before the run:" becomes "...
      // before the run, but its commands cannot be written". The view is a copy, so the caller's
      // heading keeps its colon.
      if (heading.ends_with(':')) heading.remove_suffix(1);
      const std::string shell = host == Host::kWindows ? "cmd" : "sh, bash and zsh";
      const std::string option = mode == Mode::kUndo ? "--undo" : "--finish";
      return {std::string(heading) + ", but its commands cannot be written for " + shell +
              ": the name " + shell_word(names[name].name, host) + " " + why +
              ". merivol-recover " + option + " makes these renames itself."};
    }
  }
  std::vector<std::string> lines = {std::string(heading)};
  for (const Action& action : plan) lines.push_back("  " + command_for(action, names, host));
  return lines;
}

// A code without a row in the table reads "failure" with its number. The text has to end with the
// parenthesis, since the overload for RunTimeError inserts the cause in front of it.
std::string failure_text(ErrorCode code) {
  std::string meaning = "failure";
  for (const CodeMeaning& entry : kCodeMeanings) {
    if (entry.code == code) meaning = entry.meaning;
  }
  return meaning + " (error " + std::to_string(code_number(code)) + ")";
}

std::string failure_text(const RunTimeError& failure) {
  std::string text = failure_text(failure.code);
  const std::string cause = system_message(failure.host_error);
  // "file not found (error 53)" becomes "file not found (error 53: ...)", with the system's
  // message in place of the dots. Without a message the short form stays.
  if (!cause.empty()) text.insert(text.size() - 1, ": " + cause);
  return text;
}

// The sentence about the step comes first in either case. puzzle_lines counts on that: it takes
// the first line apart from the rest.
std::vector<std::string> state_lines(const ChainState& state, const ChainNames& names,
                                     std::string_view config_name) {
  // The names hold one position beyond the listed files, for FILONE.TMP, so 4 names make a
  // rotation of 3 files. The loop below runs to n inclusive to cover them all.
  const int n = names.count() - 1;
  const std::string rotation = "The rotation of the " + std::to_string(n) + " files in " +
                               shell_word(config_name) + " stopped ";
  std::vector<std::string> lines;
  if (state.kind == ChainState::Kind::kAfterStep) {
    lines.push_back(rotation + "after step " + std::to_string(state.step) + steps_of(n) + ".");
  } else {
    lines.push_back(rotation + "inside step " + std::to_string(state.step) + steps_of(n) + ": " +
                    cut_text(state, names));
  }
  const ByPosition<Holding> holdings = holdings_at(state, names);
  const std::size_t width = column_width(names);
  for (int i = 0; i <= n; ++i) {
    if (!named_before(names, i)) lines.push_back(name_line(names, i, holdings[i], width));
  }
  return lines;
}

// Returns its text without a full stop at the end, so that the caller can close the sentence or go
// on with it.
std::string puzzle_text(const ChainState& state, const ChainNames& names, Host host) {
  // Built before the puzzle is looked at, so first and second must be valid positions even where
  // the text does not use them.
  const std::string pair = word(names, state.first) + " and " + word(names, state.second);
  const std::string all_in_use = "FILONE.TMP is there and every listed name holds a file, ";
  switch (state.puzzle) {
    case ChainState::Puzzle::kForeignTemporary:
      return all_in_use +
             "and no two of them share one: this FILONE.TMP was not left by a run of merivol "
             "with this list. " +
             where_a_temporary_comes_from(host);
    case ChainState::Puzzle::kTemporaryListed: {
      const std::string& listed = names[state.first].name;
      // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
      // taken. DIR/filone.tmp gives filone.tmp, which is not spelt as kTemporaryName is, and the
      // remark about letter case is added.
      const std::string_view last = std::string_view(listed).substr(listed.find_last_of("/\\") + 1);
      const std::string spelt_otherwise =
          last == chain::kTemporaryName
              ? ""
              : " (the directory does not tell the case of letters apart)";
      return "listed name " + std::to_string(state.first) + ", " + word(names, state.first) +
             ", is FILONE.TMP itself" + spelt_otherwise +
             ": merivol moves the first listed file to FILONE.TMP, so no run with this list can "
             "rotate the files, and where one stopped cannot be told. Give that file another "
             "name, list it by that name, and run merivol-recover again";
    }
    case ChainState::Puzzle::kSharedFile:
      return all_in_use + "and " + pair +
             " are two names of one file, which no step of the rotation makes";
    case ChainState::Puzzle::kSeveralSharedFiles:
      return all_in_use + "and more than two names share files (" + pair +
             ", and more): that is no moment of a rotation";
    case ChainState::Puzzle::kSeveralReadings:
      return "FILONE.TMP is there, and " + std::to_string(state.readings.size()) +
             " moments of the rotation fit the names, each with the files in other places: "
             "which one it is cannot be told from the names alone";
    case ChainState::Puzzle::kNoMoment:
      return "FILONE.TMP is there, but the names fit no moment of a rotation of this list";
    case ChainState::Puzzle::kNone:
      break;
  }
  return "the names fit no moment of a rotation";
}

// The lines that follow puzzle_text. A listed FILONE.TMP gets none, as that text has said it all;
// several readings get a block each; the other puzzles get the names as found, some with advice.
std::vector<std::string> puzzle_lines(const ChainState& state, const ChainNames& names,
                                      std::string_view config_name, Host host) {
  std::vector<std::string> lines;
  const auto indented = [&lines](const std::vector<std::string>& more) {
    for (const std::string& line : more) lines.push_back("  " + line);
  };
  const int n = names.count() - 1;
  switch (state.puzzle) {
    case ChainState::Puzzle::kTemporaryListed:
      return lines;
    case ChainState::Puzzle::kSeveralReadings:
      for (std::size_t r = 0; r < state.readings.size(); ++r) {
        const ChainState& reading = state.readings[r];
        // A reading is a full state of its own, so state_lines can describe it. Its first line
        // joins the heading "Reading 1 of 2", and the others are indented below.
        const std::vector<std::string> read = state_lines(reading, names, config_name);
        lines.push_back("Reading " + std::to_string(r + 1) + " of " +
                        std::to_string(state.readings.size()) + ": " + read.front());
        indented({read.begin() + 1, read.end()});
        for (const Mode mode : {Mode::kFinish, Mode::kUndo}) {
          // The plan is made from the reading, not from the puzzle around it. An obstacle in one
          // mode does not end the block: the other mode may still have its commands.
          const Plan plan = plan_for(mode, reading, n);
          const std::string option = mode == Mode::kFinish ? "--finish" : "--undo";
          if (const auto obstacle = first_obstacle(plan, names)) {
            lines.push_back("  " + option +
                            " cannot be done: " + obstacle_text(*obstacle, plan, names) + ".");
            continue;
          }
          indented(plan_lines(mode,
                              mode == Mode::kFinish
                                  ? "--finish would do the rest of the rotation:"
                                  : "--undo would put the names back as they were before the run:",
                              plan, names, host));
        }
      }
      lines.push_back(
          "What the files hold tells the readings apart: put the names right by hand with the "
          "commands of the reading that is true.");
      return lines;
    case ChainState::Puzzle::kForeignTemporary:
    case ChainState::Puzzle::kSharedFile:
    case ChainState::Puzzle::kSeveralSharedFiles:
    case ChainState::Puzzle::kNoMoment:
    case ChainState::Puzzle::kNone:
      break;
  }
  lines.push_back("The names as they are:");
  const std::size_t width = column_width(names);
  for (int i = 0; i <= n; ++i) {
    if (!named_before(names, i)) lines.push_back(as_it_is(names, i, width));
  }
  const std::string manual = host == Host::kWindows ? "merivol.txt" : "man merivol";
  // kForeignTemporary gets no advice here because puzzle_text already ends with it; kNoMoment gets
  // that same advice below.
  if (state.puzzle == ChainState::Puzzle::kSharedFile ||
      state.puzzle == ChainState::Puzzle::kSeveralSharedFiles) {
    lines.push_back(
        "If a name of these is one that someone gave a file by hand (a hard link), remove that "
        "name and run merivol-recover again; otherwise put the names right by hand (RECOVERY "
        "in " +
        manual + ").");
  } else if (state.puzzle == ChainState::Puzzle::kNoMoment) {
    lines.push_back(where_a_temporary_comes_from(host) + ".");
  }
  return lines;
}

// obstacle.action is an index into plan and obstacle.name a position in names, so the obstacle
// must come from this same plan. The text has no full stop; puzzle_lines adds it.
std::string obstacle_text(const Obstacle& obstacle, const Plan& plan, const ChainNames& names) {
  const std::string name = word(names, obstacle.name);
  const std::string command = quoted(command_for(plan[obstacle.action], names));
  switch (obstacle.kind) {
    case Obstacle::Kind::kMissing:
      return name + " is missing, and " + command + " needs it";
    case Obstacle::Kind::kTaken:
      return name + " is in use, and " + command + " needs it free";
    case Obstacle::Kind::kUnusable:
      return name + " is a name no rename accepts: " + failure_text(ErrorCode::kBadFileName);
    case Obstacle::Kind::kNotSecondName:
      return name + " is not a second name of the file " + word(names, plan[obstacle.action].to) +
             " holds";
    case Obstacle::Kind::kNotRemovable:
      return name + " is not the copy or the empty claim it was";
  }
  return command + " cannot be done";
}

// n counts the listed files, without FILONE.TMP. A mode other than kUndo gets the text of a
// finished rotation.
std::string done_text(Mode mode, int n, std::string_view config_name) {
  const std::string files = "the " + std::to_string(n) + " files in " + shell_word(config_name);
  if (mode == Mode::kUndo) {
    return "Undone: " + files + " have their names from before the run; FILONE.TMP is free.";
  }
  return "Finished: " + files + " are rotated; FILONE.TMP is free.";
}

// kWriteProtected is taken here as a lock that another run holds, so it does not go through
// failure_text, which would say "write protected or locked". The other codes do, with the note for
// root behind them.
std::string set_not_held_text(const RunTimeError& failure, bool as_root) {
  const ErrorCode code = failure.code;
  if (code == ErrorCode::kWriteProtected) {
    return "another merivol or merivol-recover is at work on these names (it holds the lock on "
           "their directories); run merivol-recover again once it has ended";
  }
  return "the directories of the names cannot be held: " + failure_text(failure) +
         root_refusal_note(code, as_root);
}

std::string share_lock_text(std::string_view lock_path) {
  return "the share lock " + shell_word(lock_path) +
         " is there: merivol or merivol-recover is at work on these names on another machine, "
         "or through another mount of their share, or one was killed there and left it (no run "
         "of this machine holds them)";
}

// The name ends up on a command line, hence command_word: on a POSIX host parse_recover_command
// would refuse -set.cfg as an unknown option, but takes ./-set.cfg as a file name.
std::string share_lock_advice(std::string_view config_name, Host host) {
  return "Once you have made sure that no other machine works on these names, merivol-recover "
         "--clear-share-lock " +
         command_word(config_name, host) + " removes it and shows where the names stand";
}

std::string share_lock_not_cleared_text() {
  return "It is not the empty directory that merivol and merivol-recover make, so it stays: see "
         "what it is, and remove it by hand once no one needs it";
}

std::string share_lock_cleared_text(std::string_view lock_path) {
  return "Removed the share lock " + shell_word(lock_path) + ", which no run of this machine held.";
}

// Empty unless root was denied access, so it can be appended without a test. It begins with a
// semicolon to go on from a failure text that has no full stop.
std::string root_refusal_note(ErrorCode code, bool as_root) {
  if (code != ErrorCode::kAccessDenied || !as_root) return "";
  return "; run as root, merivol-recover refuses a name that another user could steer (their "
         "directory, symbolic link or FUSE mount on the way, one they may write, a name that is "
         "free where they may make it, a path that cannot be looked up, or their configuration "
         "file): run it as that user instead, as in runuser -u OWNER -- merivol-recover";
}

// The conditions are those that command_for tests in its POSIX commands: equal bytes for a copy,
// no bytes for a claim, one file for a second name. kRename removes nothing and shares the last
// text.
std::string no_longer_removable_text(const Action& action, const ChainNames& names) {
  const std::string from = word(names, action.from);
  const std::string to = word(names, action.to);
  switch (action.kind) {
    case Action::Kind::kRemoveCopy:
      return from + " no longer holds the same bytes as " + to;
    case Action::Kind::kRemoveClaim:
      return from + " is no longer an empty file";
    case Action::Kind::kRemoveSecondName:
    case Action::Kind::kRename:
      break;
  }
  return from + " is no longer a second name of " + to + "'s file";
}

// The position is printed without adding 1, unlike in unlistable_name_text: in ChainNames the
// listed names count from 1.
std::string missing_name_note(const ChainNames& names, int name) {
  return "Note: listed name " + std::to_string(name) + ", " + word(names, name) +
         ", is missing: a run of merivol will stop at its rename with error 53.";
}

// The sed pattern takes any run of CRs at the end of a line, even an empty one, and leaves a
// single CR: lines with none, one or two all end in one, and a second pass changes nothing.
std::string line_endings_hint(std::string_view config_name, Host host) {
  std::string mend;
  if (host == Host::kWindows) {
    mend = "save it again with Windows (CR LF) line endings";
  } else if (const std::string why = unwritable_reason(config_name, host); !why.empty()) {
    // The command is given without the name, since a terminal would not show that name as it is
    // and a copy of it would be wrong.
    mend = "sed -i 's/\\r*$/\\r/' followed by the list's name ends each line in CR (its name " +
           why + ", so it is not written here)";
  } else {
    mend = "sed -i 's/\\r*$/\\r/' " + command_word(config_name, host) + " ends each line in CR";
  }
  return "Each line of the list ends in CR (carriage return); a list whose lines end in LF "
         "alone is read as one line: " +
         mend;
}

// Without FILONE.TMP there is no step to tell, so the lines name the gaps, one note for each free
// listed name, and then the other directory to try.
std::vector<std::string> not_whole_lines(const ChainNames& names, std::string_view directory) {
  std::vector<std::string> lines = {
      "The set is not whole: FILONE.TMP is not in " + shell_word(directory) +
      ", where merivol keeps it during a rotation, and not every listed name holds a file."};
  for (const int name : free_listed_names(names)) lines.push_back(missing_name_note(names, name));
  lines.push_back(
      "If merivol ran in another directory, run merivol-recover there: it looks for FILONE.TMP "
      "in the current directory, as merivol does.");
  return lines;
}

}  // namespace merivol::recover
