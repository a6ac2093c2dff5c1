#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/rename_chain.h"
#include "files/name_lookup.h"
#include "recover/by_position.h"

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
  // `now.entry` is the directory entry's identity: the same for every spelling of one entry
  // (files/name_lookup.h, entry_identity).
  NameLookup now;
  // An empty file that can be the claim of a step cut off after it: only where steps claim
  // their new names, and with no mode where the file system keeps modes (files/step_traces.h).
  bool may_be_claim = false;

  bool in_use() const { return !usable || now.file.has_value(); }
  bool free() const { return !in_use(); }
};

// FILONE.TMP first, then the listed names.
using ChainNames = ByPosition<ChainName>;

// Whether the name at `new_name` can be a link that a step made from the name at `source` and
// had not taken back, where each name of a file shows as a file of its own (sshfs): the two
// look like one file (files/step_traces.h, may_be_a_link_shown_as_a_copy).
using LinkShownAsCopy = std::function<bool(int new_name, int source)>;

// A moment of the chain the names fit, or why they fit none, or fit several.
struct ChainState {
  enum class Kind {
    kNothingToRecover,  // FILONE.TMP is free
    kAfterStep,         // steps 1 to `step` are done
    kInsideStep,        // step `step` was cut off between two calls of its rename
    kUnexplained,       // FILONE.TMP is there, and the names fit no one moment of the chain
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
    kSeveralReadings,     // moments that put the files in different places fit: `readings`
    kNoMoment,            // a name is free, but no moment of the chain fits
  };

  Kind kind = Kind::kNothingToRecover;
  int step = 0;
  // For kInsideStep: the step's source (the name to give up) and its new name; for
  // kUnexplained, the names the puzzle is about.
  int first = 0;
  int second = 0;
  Cut cut = Cut::kNone;
  Puzzle puzzle = Puzzle::kNone;
  // For kSeveralReadings: every moment that fits, one for each placing of the files, in the
  // order of the chain.
  std::vector<ChainState> readings;

  friend bool operator==(const ChainState&, const ChainState&) = default;
};

// Reads the state: FILONE.TMP free is nothing to recover, and a listed name that is FILONE.TMP
// is refused. Otherwise every moment of the chain is tried: after each step, and each step cut
// off between its calls (its new name then holds the same file as its source, the same bytes,
// or an empty claim). A moment fits when every name the chain has reached by then is free or
// in use as it would be; a name the chain has not reached yet may be missing (listed, but
// missing before the run). Moments that leave the same files under the same names are one
// reading, the earliest of them (a b a after its first step or its third): finishing or
// undoing from either ends the same. Where readings that place the files differently fit, the
// names cannot tell which one it is, and the state says so.
ChainState read_chain_state(const ChainNames& names, const LinkShownAsCopy& link_shown_as_copy);

// What a name holds at a moment of the chain.
struct Holding {
  enum class Kind { kFree, kFile, kClaim };
  Kind kind = Kind::kFree;
  // kFile: the position that first named the file; kClaim: the file the claim is made for.
  int file = 0;
  friend constexpr bool operator==(const Holding&, const Holding&) = default;
};

// What each position holds at the moment of `state` (kAfterStep or kInsideStep). Both names
// of a step cut off after its link hold the moving file; a name the chain has not reached
// holds its own file, also when it is missing.
ByPosition<Holding> holdings_at(const ChainState& state, const ChainNames& names);

// Two different entries of one file.
bool two_names_of_one_file(const ChainName& a, const ChainName& b);

// Whether the name at `position` is one that an earlier position names already: listed twice,
// or spelt another way ("a" and "./a"). It is one name with that one, and told once.
bool named_before(const ChainNames& names, int position);

// The listed names (positions from 1) that are free, each name once.
std::vector<int> free_listed_names(const ChainNames& names);

}  // namespace merivol::recover
