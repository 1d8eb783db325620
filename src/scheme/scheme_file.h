#pragma once
// The scheme file (.vec): a tagged value stream without header. Switches,
// counts, a block of per-element list lengths and initial values, the links,
// then each element's fields; listed points as 7-significant-digit texts.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/number_text.h"
#include "scheme/scheme.h"

namespace quelta::scheme {

std::vector<std::uint8_t> encodeScheme(const Scheme& s, engine::NumberFormat fmt);

// Told how far a read has come, from 0 to 1, every few thousand elements.
using SchemeProgress = std::function<void(double)>;

// Reads `bytes` into `s` (the switches, selection, links and elements). A
// damaged file (wrong kind of value, a number text that does not convert, the
// end of the data, a count the data cannot hold, a link or list naming an
// element that is not there) returns false and leaves `s` as it was: the
// whole file is checked before anything is sized by its counts.
bool decodeScheme(const std::vector<std::uint8_t>& bytes, Scheme& s, engine::NumberFormat fmt,
                  const SchemeProgress& progress = {});

// The file read into `into` as decodeScheme does; "Error while opening file!"
// when it cannot be read (not a regular file, too large, damaged). Touches
// nothing but `into`, so it may run on a thread of its own.
FileResult readSchemeFile(const std::string& path, Scheme& into, engine::NumberFormat fmt,
                          const SchemeProgress& progress = {});

// The message of a scheme file that cannot be written.
std::string cannotCreateMessage(const std::string& path);

}  // namespace quelta::scheme
