#pragma once

// The names of an interrupted chain, drawn in one line for the tables of the recovery tests.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "recover/chain_state.h"

namespace merivol::testing {

// The name of position `i`: FILONE.TMP, then E1 ... EN.
inline std::string position_name(int i) {
  return i == recover::kTemporary ? "FILONE.TMP" : std::string("E").append(std::to_string(i));
}

// "a - b c": FILONE.TMP, then the listed names E1 ... EN, one word each. A letter is a file:
// two names with the same letter are two names of one file. "a'" is another file holding the
// same bytes as a that looks as a link shown as a copy does (sshfs), "a\"" one that holds the
// same bytes and does not (a copy someone made, or a mount where links show as what they
// are); "0" an empty file of its own that can be a claim, "_" an empty file that cannot (a
// mode of its own, or a mount where no step claims a name); "-" a free name, "*" a name no
// rename accepts, and "b=2" the file b under the entry of position 2 (the same name spelt
// another way, or listed twice). Position i > 0 is called "E<i>".
inline recover::ChainNames chain_names(std::string_view picture) {
  std::istringstream words{std::string(picture)};
  recover::ChainNames names;
  for (std::string word; words >> word;) {
    recover::ChainName name;
    const int position = static_cast<int>(names.size());
    name.name = position_name(position);
    name.now.entry = std::string("entry ").append(std::to_string(position));
    if (const std::size_t same = word.find('='); same != std::string::npos) {
      name.now.entry = names.at(std::stoul(word.substr(same + 1))).now.entry;
    }
    if (word[0] == '*') {
      name.usable = false;
    } else if (word[0] == '0' || word[0] == '_') {
      name.now.file = FileIdentity{1, static_cast<std::uint64_t>(1000 + position)};
      name.now.empty_file = true;
      name.may_be_claim = word[0] == '0';
    } else if (word[0] != '-') {
      const std::uint64_t device = word.size() > 1 && word[1] == '\''  ? 2u
                                   : word.size() > 1 && word[1] == '"' ? 3u
                                                                       : 1u;
      name.now.file = FileIdentity{device, static_cast<std::uint64_t>(word[0])};
    }
    names.push_back(name);
  }
  return names;
}

// Whether two positions of the picture look as one file under two names shown as two files: the
// same letter, one of them marked "'".
inline recover::LinkShownAsCopy link_shown_as_copy_in(std::string_view picture) {
  std::istringstream words{std::string(picture)};
  recover::ByPosition<std::string> all;
  for (std::string word; words >> word;) all.push_back(word);
  return [all](int a, int b) {
    const auto letter = [](const std::string& word) {
      return std::string_view("-*0_").find(word[0]) == std::string_view::npos;
    };
    const auto marked = [](const std::string& word) { return word.size() > 1 && word[1] == '\''; };
    return letter(all[a]) && all[a][0] == all[b][0] && (marked(all[a]) || marked(all[b]));
  };
}

// The state the names of the picture read as.
inline recover::ChainState state_of(std::string_view picture) {
  return recover::read_chain_state(chain_names(picture), link_shown_as_copy_in(picture));
}

}  // namespace merivol::testing
