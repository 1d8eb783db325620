// The table file reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "table/table_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        quelta::table::decodeTableFile(std::vector<std::uint8_t>(data, data + size));
    } catch (const std::exception&) {
    }
    return 0;
}
