// The XMILE reader and the translation into the model language, over
// arbitrary text; translated models are also written back as XMILE.
#include <cstddef>
#include <cstdint>
#include <string>

#include "interchange/import.h"
#include "interchange/xmile_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 200000) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const quelta::interchange::ImportResult r = quelta::interchange::importText(text, "fuzz.xmile");
    if (!r.refused) quelta::interchange::writeXmile(r.lines, {}, "fuzz");
    return 0;
}
