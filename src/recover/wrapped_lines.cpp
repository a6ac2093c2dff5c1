#include "recover/wrapped_lines.h"

#include <algorithm>
#include <utility>

namespace merivol::recover {
namespace {

std::size_t columns_of(std::string_view text, Host host) {
  if (host == Host::kWindows) return text.size();
  std::size_t columns = 0;
  for (const char c : text) {
    // A UTF-8 continuation byte adds no column to the character it follows.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  }
  return columns;
}

// The line cut into words, each with the blanks before it; a blank inside quotes belongs to
// its word, and on POSIX so does one after a backslash (cmd knows no such escape).
struct Word {
  std::string_view blanks;
  std::string_view text;
};

std::vector<Word> words_of(std::string_view line, Host host) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t blanks_start = i;
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    char quote = '\0';
    const bool posix = host == Host::kPosix;
    bool escapes = false;  // in $'...', where a backslash takes the next byte with it
    while (i < line.size() && (quote != '\0' || line[i] != ' ')) {
      const char c = line[i];
      if (posix && c == '\\' && (quote == '\0' || escapes)) {
        i += 2;
        continue;
      }
      if (quote == '\0' && (c == '\'' || c == '"')) {
        quote = c;
        escapes = posix && c == '\'' && i > 0 && line[i - 1] == '$';
      } else if (c == quote) {
        quote = '\0';
        escapes = false;
      }
      ++i;
    }
    i = std::min(i, line.size());
    if (start == i) break;  // blanks at the end go with nothing
    words.push_back(
        {line.substr(blanks_start, start - blanks_start), line.substr(start, i - start)});
  }
  return words;
}

// The words after `first` on rows of `width` columns: the first row begins with `first`, each
// further one with `indent`.
std::vector<std::string> filled_rows(const std::vector<Word>& words, std::string first,
                                     const std::string& indent, std::size_t width, Host host) {
  std::vector<std::string> rows;
  std::string row = std::move(first);
  bool row_has_word = false;
  for (const Word& word : words) {
    const std::string_view blanks = row_has_word ? word.blanks : std::string_view{};
    if (row_has_word &&
        columns_of(row, host) + columns_of(blanks, host) + columns_of(word.text, host) > width) {
      rows.push_back(row);
      row = indent;
      row.append(word.text);
    } else {
      row.append(blanks).append(word.text);
    }
    row_has_word = true;
  }
  rows.push_back(row);
  return rows;
}

// The fewest columns a row of words keeps after a hanging indent; narrower, the words go
// under the row's start instead.
constexpr std::size_t kNarrowestText = 20;

}  // namespace

std::vector<std::string> wrapped_lines(std::string_view line, std::size_t width, Host host) {
  if (width == 0 || columns_of(line, host) <= width) return {std::string(line)};
  if (!line.starts_with(' ')) return filled_rows(words_of(line, host), "", "", width, host);
  // An indented line is a command to copy, which stays whole, or a row of a column of names:
  // the name, two blanks or more, then words, which go on under themselves.
  const std::vector<Word> words = words_of(line, host);
  if (words.size() < 2 || words[1].blanks.size() < 2) return {std::string(line)};
  std::string head(words[0].blanks);
  head.append(words[0].text).append(words[1].blanks);
  const std::size_t hanging = columns_of(head, host) + kNarrowestText <= width
                                  ? columns_of(head, host)
                                  : columns_of(words[0].blanks, host) + 2;
  return filled_rows({words.begin() + 1, words.end()}, head, std::string(hanging, ' '), width,
                     host);
}

}  // namespace merivol::recover
