#pragma once

// The names of an interrupted chain, drawn in one line for the tables of the recovery tests.
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "recover/chain_state.h"

namespace merivol::testing {

// The name of position `i`: FILONE.TMP, then E1 ... EN.
inline std::string position_name(int i) {
  return i == recover::kTemporary ? "FILONE.TMP" : std::string("E").append(std::to_string(i));
}

// "a - b c": FILONE.TMP, then the listed names E1 ... EN, one word each. A letter is a file:
// two names with the same letter are two names of one file. "-" is a free name, "*" a name
// no rename accepts, and "b=2" the file b under the entry of position 2 (the same name spelt
// another way, or listed twice). Position i > 0 is called "E<i>".
inline recover::ChainNames chain_names(std::string_view picture) {
  std::istringstream words{std::string(picture)};
  recover::ChainNames names;
  std::map<char, std::set<std::string>> entries_of_file;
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
    } else if (word[0] != '-') {
      name.now.file = FileIdentity{1, static_cast<std::uint64_t>(word[0])};
      entries_of_file[word[0]].insert(name.now.entry);
    }
    names.push_back(name);
  }
  for (recover::ChainName& name : names) {
    if (name.now.file)
      name.now.links = entries_of_file[static_cast<char>(name.now.file->number)].size();
  }
  return names;
}

}  // namespace merivol::testing
