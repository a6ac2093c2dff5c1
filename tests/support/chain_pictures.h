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
// same bytes as a (one file where inode numbers cannot tell, or a copy), "0" an empty file of
// its own, "-" a free name, "*" a name no rename accepts, and "b=2" the file b under the entry
// of position 2 (the same name spelt another way, or listed twice). Position i > 0 is called
// "E<i>".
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
    } else if (word[0] == '0') {
      name.now.file = FileIdentity{1, static_cast<std::uint64_t>(1000 + position)};
      name.now.empty_file = true;
    } else if (word[0] != '-') {
      const bool copy = word.size() > 1 && word[1] == '\'';
      name.now.file = FileIdentity{copy ? 2u : 1u, static_cast<std::uint64_t>(word[0])};
    }
    names.push_back(name);
  }
  return names;
}

// Whether two positions of the picture hold the same bytes: the same letter, or both "0".
inline recover::SameContents same_contents_in(std::string_view picture) {
  std::istringstream words{std::string(picture)};
  std::vector<char> bytes;
  for (std::string word; words >> word;) bytes.push_back(word[0]);
  return
      [bytes](int a, int b) { return bytes[a] == bytes[b] && bytes[a] != '-' && bytes[a] != '*'; };
}

// The state the names of the picture read as.
inline recover::ChainState state_of(std::string_view picture) {
  return recover::read_chain_state(chain_names(picture), same_contents_in(picture));
}

}  // namespace merivol::testing
