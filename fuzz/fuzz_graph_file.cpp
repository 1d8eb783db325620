// The graph file reader on arbitrary bytes. A file that reads is written again
// and must read back the same: the writer refuses what it cannot store, but
// never stores something else.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

#include "graph/graph_file.h"

namespace {

using quelta::graph::GraphData;
using quelta::graph::TRealArrayRef;

bool sameValues(const TRealArrayRef& a, const TRealArrayRef& b) {
    if (!a || !b) return !a && !b;
    if (a->size() != b->size()) return false;
    // Bit for bit, except that a NaN's payload may not survive the 10-byte form.
    for (std::size_t i = 0; i < a->size(); ++i)
        if (std::bit_cast<std::uint64_t>((*a)[i]) != std::bit_cast<std::uint64_t>((*b)[i]) &&
            !(std::isnan((*a)[i]) && std::isnan((*b)[i])))
            return false;
    return true;
}

bool same(const GraphData& a, const GraphData& b) {
    if (a._phaseortime != b._phaseortime || a._timegrname != b._timegrname ||
        a._timegrvalue.size() != b._timegrvalue.size() || a._param1name != b._param1name ||
        a._param2name != b._param2name)
        return false;
    for (std::size_t s = 0; s < a._timegrvalue.size(); ++s)
        if (!sameValues(a._timegrvalue[s], b._timegrvalue[s])) return false;
    return sameValues(a._param1value, b._param1value) && sameValues(a._param2value, b._param2value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelta::graph;
    GraphFile first;
    try {
        int pumps = 0;
        first = decodeGraphFile(std::vector<std::uint8_t>(data, data + size), [&pumps] { ++pumps; });
    } catch (const std::exception&) {
        return 0;
    }
    if (!first.data.isTime() && !first.data.isPhase()) return 0;
    std::vector<std::uint8_t> written;
    try {
        written = encodeGraphFile(first.data, first.lastspinv, first.lastspinh);
    } catch (const std::exception&) {
        return 0;  // a graph the file format cannot hold (an empty axis, say)
    }
    GraphFile second;
    try {
        second = decodeGraphFile(written);
    } catch (const std::exception&) {
        std::abort();
    }
    if (!same(first.data, second.data) || first.lastspinv != second.lastspinv || first.lastspinh != second.lastspinh)
        std::abort();
    return 0;
}
