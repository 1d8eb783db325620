#pragma once
// The evaluation order of a run: which formulas name which entries as whole
// names, and the reordering that puts every entry after those its formula names.
#include <cstdint>
#include <string>
#include <vector>

namespace quelta::engine {

// Mentions beyond this many in all (only thousands of entries sharing one name
// make so many) are a run that cannot be ordered in reasonable memory.
inline constexpr std::size_t kMaxMentions = std::size_t{1} << 26;
struct TooManyMentions {};

// For every formula i, the entries j != i whose name it mentions (mentionsname),
// in increasing order. Formulas are cut at the delimiters once instead of
// searching every name in every formula; names that hold a delimiter (or are
// empty) are searched as the whole-name test does. Throws TooManyMentions
// rather than hold more than kMaxMentions.
std::vector<std::vector<std::uint32_t>> mentionLists(const std::vector<std::string>& names,
                                                     const std::vector<std::string>& formulas);

// The first cycle of mentions found by a depth-first search from entry 0 on
// (neighbours in increasing order): the entries along it, the first repeated at
// the end. Empty when there is none.
std::vector<std::uint32_t> firstCycle(const std::vector<std::vector<std::uint32_t>>& mentions);

// The reordering of the run: for every position r from the last down to 1,
// passes over the positions before r swap in every entry whose formula names the
// entry at r, until a pass swaps nothing. The mentions must hold no cycle.
// Gives the entry at each position.
std::vector<std::uint32_t> reorderByMentions(const std::vector<std::vector<std::uint32_t>>& mentions);

}  // namespace quelta::engine
