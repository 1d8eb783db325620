// Every reader operation over arbitrary bytes: only StreamError may come out.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stream/value_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the operation, so an empty input has nothing to do.
    if (size == 0) return 0;
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    quelta::stream::ValueReader r(bytes);
    try {
        while (!r.atEnd()) {
            // The same operation repeats until the stream ends; a first byte of 7 gives 7 % 5 = 2,
            // readBoolean each time.
            switch (data[0] % 5) {
                case 0: r.readInteger(); break;
                case 1: r.readString(); break;
                case 2: r.readBoolean(); break;
                case 3: r.readFloat(); break;
                default: r.readVariant(); break;
            }
        }
    } catch (const quelta::stream::StreamError&) {
    }
    return 0;
}
