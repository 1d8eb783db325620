// Writes the large hostile inputs of bench/hostile_inputs.sh into a folder:
//   big.ptm      a text model of 100,000,000 empty lines (200 MB)
//   big.tbl      a table of 1,000,000 rows × 100 columns of empty cells (200 MB)
//   amplify.vec  a scheme claiming 10,000,000 elements, backed by their first
//                values only (60 MB): every count passes the bytes-left check
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "stream/value_stream.h"

namespace {

void writeRepeated(std::ofstream& out, const std::vector<std::uint8_t>& head, const std::vector<std::uint8_t>& unit,
                   std::uint64_t count) {
    out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    std::vector<std::uint8_t> block;
    for (int i = 0; i < 65536; ++i) block.insert(block.end(), unit.begin(), unit.end());
    const std::uint64_t perBlock = 65536;
    for (std::uint64_t done = 0; done < count; done += perBlock) {
        const std::uint64_t n = std::min(perBlock, count - done);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n * unit.size()));
    }
}

std::vector<std::uint8_t> integers(std::initializer_list<std::int32_t> values, bool leadingFalse = false) {
    quelta::stream::ValueWriter w;
    if (leadingFalse) w.writeBoolean(false);
    for (const std::int32_t v : values) w.writeInteger(v);
    return w.take();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "write") {
        std::cerr << "usage: bench_hostile write DIR\n";
        return 2;
    }
    const std::string dir = argv[2];
    const std::vector<std::uint8_t> emptyString = {quelta::stream::vaString, 0};
    {
        std::ofstream out(dir + "/big.ptm", std::ios::binary);
        writeRepeated(out, integers({100'000'000}), emptyString, 100'000'000);
    }
    {
        std::ofstream out(dir + "/big.tbl", std::ios::binary);
        writeRepeated(out, integers({1'000'000, 100, 4, 1}), emptyString, 100'000'000);
    }
    {
        // Switches, selection, node flags, no links, ten million elements; then
        // each element's two list lengths and initial value, and nothing more.
        std::ofstream out(dir + "/amplify.vec", std::ios::binary);
        writeRepeated(out, integers({3, -1, -1, -1, 0, 10'000'000}, true), {2, 0, 2, 0, 6, 0}, 10'000'000);
    }
    return 0;
}
