#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/rename_chain.h"
#include "files/name_lookup.h"

// Where an interrupted rotation stopped, read from the names alone: FILONE.TMP and the N
// listed names, by their positions in the chain of app/rename_chain.h. After step j (1 to N)
// FILONE.TMP holds the first file, E1 ... E(j-1) hold what E2 ... Ej held, Ej is free and the
// names after it are untouched.
namespace merivol::recover {

using chain::kTemporary;

// One name of the chain as it is now.
struct ChainName {
  std::string name;
  // False for a name no rename accepts (a wildcard, a NUL byte, too long): it is never
  // looked up, and the chain can never have moved it.
  bool usable = true;
  NameLookup now;

  bool in_use() const { return !usable || now.file.has_value(); }
  bool free() const { return !in_use(); }
};

// FILONE.TMP first, then the listed names.
using ChainNames = std::vector<ChainName>;

// Whether the names at two positions hold the same bytes (files/name_lookup.h's
// same_contents); asked only when no name is free and no two names are one file.
using SameContents = std::function<bool(int, int)>;

struct ChainState {
  enum class Kind {
    kNothingToRecover,  // FILONE.TMP is free
    kAfterStep,         // steps 1 to `step` are done
    kInsideStep,        // step `step` was cut off between two calls of its rename
    kUnexplained,       // FILONE.TMP is there, and the names fit no moment of the chain
  };
  // How a step of more than one call was cut off (files/renaming.h).
  enum class Cut {
    kNone,
    kBothNames,     // the new name linked, the old one not yet removed: one file, two names
    kSameContents,  // the same, where inode numbers cannot tell one file from two (sshfs)
    kClaim,         // the new name claimed by an empty file, the rename over it not yet done
  };
  enum class Puzzle {
    kNone,
    kForeignTemporary,    // every name is in use, and nothing shows a step cut off
    kTemporaryListed,     // a listed name is FILONE.TMP itself (`first`)
    kSharedFile,          // `first` and `second` share a file, but no step links those two
    kSeveralSharedFiles,  // more than one pair of names shares a file
    kSeveralCutSteps,     // more than one step (`first`/`second` the first one) fits a cut
  };

  Kind kind = Kind::kNothingToRecover;
  int step = 0;
  // For kInsideStep: the step's source (the name to give up) and its new name; for
  // kUnexplained, the names the puzzle is about.
  int first = 0;
  int second = 0;
  Cut cut = Cut::kNone;
  Puzzle puzzle = Puzzle::kNone;

  friend bool operator==(const ChainState&, const ChainState&) = default;
};

// Reads the state. FILONE.TMP free is nothing to recover; FILONE.TMP there and Ej the first
// free listed name is "after step j"; no listed name free is either one step cut off between
// its calls (its source still holds the moving file, and its new name holds the same file, the
// same bytes, or an empty claim) or unexplained. A name listed twice, or spelt two ways, is one
// name: where it makes two moments of the chain look alike, the earlier one is read, and
// finishing or undoing from either ends the same.
ChainState read_chain_state(const ChainNames& names, const SameContents& same_contents);

// Two different entries of one file.
bool two_names_of_one_file(const ChainName& a, const ChainName& b);

// Whether the name at `position` is one that an earlier position names already: listed twice,
// or spelt another way ("a" and "./a"). It is one name with that one, and told once.
bool named_before(const ChainNames& names, int position);

// The listed names (positions from 1) that are free, each name once.
std::vector<int> free_listed_names(const ChainNames& names);

}  // namespace merivol::recover
