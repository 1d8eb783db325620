#pragma once
// The scheme file (.vec): a tagged value stream without header. Switches,
// counts, a block of per-element list lengths and initial values, the links,
// then each element's fields; listed points as 7-significant-digit texts.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/number_text.h"
#include "scheme/scheme.h"

namespace quelta::scheme {

std::vector<std::uint8_t> encodeScheme(const Scheme& s, engine::NumberFormat fmt);

// Reads `bytes` into `s` value by value, as the reader fills the window: on a
// failure (wrong kind of value, a number text that does not convert, the end
// of the data, a count the data cannot hold, a link or list naming an element
// that is not there) it stops and returns false, leaving what was read so far.
bool decodeScheme(const std::vector<std::uint8_t>& bytes, Scheme& s, engine::NumberFormat fmt);

// The message of a scheme file that cannot be written.
std::string cannotCreateMessage(const std::string& path);

}  // namespace quelta::scheme
