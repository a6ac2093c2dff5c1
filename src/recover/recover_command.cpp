/*
 * Takes options off the front of the command tail one word at a time until a word is none; what is
 * left goes unsplit to config_name_in_tail, so blanks inside a file name are not touched here.
 * Help, version and a usage error return at once, and the words after them are not looked at.
 */
#include "recover/recover_command.h"

#include "app/command_tail.h"
#include "app/file_list.h"

namespace merivol::recover {
namespace {

// The next blank-separated word of `rest`, taken off it; leading blanks are skipped.
std::string_view take_word(std::string_view& rest) {
  const std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const std::size_t end = rest.find(' ');
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return word;
}

RecoverCommand answer(RecoverCommand::Kind kind, std::string problem = {}) {
  RecoverCommand command;
  command.kind = kind;
  command.problem = std::move(problem);
  return command;
}

RecoverCommand bad_usage(std::string problem) {
  return answer(RecoverCommand::Kind::kBadUsage, std::move(problem));
}

}  // namespace

RecoverCommand parse_recover_command(std::string_view command_tail, Host host) {
  RecoverCommand command;
  std::string_view rest = command_tail;
  for (;;) {
    // Read on a copy, so that the word that ends the options is still in rest when the file name
    // is taken from it.
    std::string_view after = rest;
    const std::string_view word = take_word(after);
    // As for merivol, "/?" asks for help on Windows, where it can never name a file.
    if (host == Host::kWindows && word == "/?") return answer(RecoverCommand::Kind::kHelp);
    // The end of the tail, an empty word, stops here too, and so does a lone "-", which stays in
    // the tail.
    if (word.size() < 2 || word.front() != '-') break;
    rest = after;
    if (word == "--") break;
    if (word == "--help") return answer(RecoverCommand::Kind::kHelp);
    if (word == "--version") return answer(RecoverCommand::Kind::kVersion);
    if (word == "--clear-share-lock") {
      command.clear_share_lock = true;
      continue;
    }
    const bool list = word == "--list";
    const Mode mode = word == "--finish" ? Mode::kFinish
                      : word == "--undo" ? Mode::kUndo
                                         : Mode::kReport;
    if (mode == Mode::kReport && !list) return bad_usage("unknown option " + std::string(word));
    // --list leaves mode at kReport, so the kind is tested as well. The same option given twice is
    // refused too.
    if (command.mode != Mode::kReport || command.kind == RecoverCommand::Kind::kList) {
      return bad_usage("give only one of --finish, --undo and --list");
    }
    command.mode = mode;
    if (list) command.kind = RecoverCommand::Kind::kList;
  }
  if (command.clear_share_lock && command.kind == RecoverCommand::Kind::kList) {
    return bad_usage("--list changes nothing: give it without --clear-share-lock");
  }
  const std::string_view config_name = config_name_in_tail(rest);
  command.config_name = config_name.empty() ? kDefaultConfigName : config_name;
  return command;
}

}  // namespace merivol::recover
