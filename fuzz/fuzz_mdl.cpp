// The .mdl reader and the translation into the model language, over arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "interchange/import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 200000) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    quelta::interchange::importText(text, "fuzz.mdl");
    return 0;
}
