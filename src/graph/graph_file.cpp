/*
 * Writes and reads the graph file through the tagged value stream, in this order: the kind string;
 * then, for a time graph, the series count and point count (each minus one) and each series' name
 * and points; for a phase graph, each axis' count, name and values from index 1; and finally the
 * height and width increments. encodeGraphFile refuses a GraphData it cannot write whole before
 * any byte reaches the file. decodeGraphFile reads in the same order and checks each count from
 * the file against the bytes left before it allocates. The path functions add file I/O, and
 * graphSaveName picks the save extension.
 */
#include "graph/graph_file.h"

#include <memory>
#include <stdexcept>

#include "stream/file_io.h"
#include "stream/value_stream.h"

namespace quelta::graph {

namespace {

// The fewest bytes a Float can take (an Int8 tag and its byte) and a String
// (a short-string tag and its length byte).
constexpr std::uint64_t kMinFloatBytes = 2;
// A time graph's series needs at least one of these plus a minimum Float for each of its points.
constexpr std::uint64_t kMinStringBytes = 2;

// A null reference counts as length 0, so encode refuses it the same way as an empty array.
std::size_t length(const TRealArrayRef& a) { return a ? a->size() : 0; }

void writeAxis(stream::ValueWriter& w, const std::string& name, const engine::TRealArray& values) {
    // Phase axes are 1-based: slot 0 is not written, and the count written is size minus one, so a
    // 101-slot array writes 100 and 100 Floats.
    w.writeInteger(static_cast<std::int32_t>(values.size() - 1));
    w.writeString(name);
    for (std::size_t i = 1; i < values.size(); ++i) w.writeFloat(values[i]);
}

// Counts come from the file: refuse those it has no bytes for before allocating.
void needBytes(const stream::ValueReader& r, std::uint64_t items, std::uint64_t bytesEach) {
    // Dividing the remaining bytes avoids the overflow that items * bytesEach could reach. With 10
    // bytes left, 6 Floats of 2 bytes fail, because 10 / 2 = 5 is below 6.
    if (items > r.remaining() / bytesEach) throw stream::StreamError(stream::kStreamReadError);
}

TRealArrayRef readAxis(stream::ValueReader& r, std::string& name, const std::function<void()>& pump) {
    const std::int32_t n = r.readInteger();
    if (n < 0) throw std::runtime_error("negative axis length");
    name = r.readString();
    needBytes(r, static_cast<std::uint64_t>(n), kMinFloatBytes);
    // n + 1 slots with slot 0 left at 0.0, the same 1-based layout writeAxis wrote.
    auto values = std::make_shared<engine::TRealArray>(static_cast<std::size_t>(n) + 1, 0.0);
    for (std::int32_t i = 1; i <= n; ++i) {
        if (pump) pump();
        (*values)[static_cast<std::size_t>(i)] = r.readFloat();
    }
    return values;
}

}  // namespace

std::vector<std::uint8_t> encodeGraphFile(const GraphData& d, std::int32_t lastspinv, std::int32_t lastspinh) {
    stream::ValueWriter w;
    if (d.isTime()) {
        if (d._timegrvalue.empty() || d._timegrname.size() != d._timegrvalue.size())
            throw std::runtime_error("time graph without series");
        // The first series sets the point count; a shorter later series is refused, and a longer
        // one is cut to this count.
        const std::size_t points = length(d._timegrvalue.front());
        if (points == 0) throw std::runtime_error("time graph without points");
        w.writeString(kTimeKind);
        // Both counts are written minus one and decode adds one back: 3 series of 50 points write
        // 2 and 49.
        w.writeInteger(static_cast<std::int32_t>(d._timegrvalue.size() - 1));
        w.writeInteger(static_cast<std::int32_t>(points - 1));
        for (std::size_t s = 0; s < d._timegrvalue.size(); ++s) {
            if (length(d._timegrvalue[s]) < points) throw std::runtime_error("series shorter than the first");
            w.writeString(d._timegrname[s]);
            const auto& values = *d._timegrvalue[s];
            // Time series are written from index 0, unlike the phase axes.
            for (std::size_t p = 0; p < points; ++p) w.writeFloat(values[p]);
        }
    } else if (d.isPhase()) {
        const std::size_t n = length(d._param1value);
        if (n == 0 || length(d._param2value) != n) throw std::runtime_error("phase axes of different lengths");
        w.writeString(kPhaseKind);
        writeAxis(w, d._param1name, *d._param1value);
        writeAxis(w, d._param2name, *d._param2value);
    } else {
        throw std::runtime_error("no graph to write");
    }
    w.writeInteger(lastspinv);
    w.writeInteger(lastspinh);
    return w.take();
}

GraphFile decodeGraphFile(const std::vector<std::uint8_t>& bytes, const std::function<void()>& pump) {
    stream::ValueReader r(bytes);
    GraphFile f;
    GraphData& d = f.data;
    d._phaseortime = r.readString();
    if (d.isPhase()) {
        d._param1value = readAxis(r, d._param1name, pump);
        d._param2value = readAxis(r, d._param2name, pump);
        // The drawing pairs the entries one by one.
        if (d._param1value->size() != d._param2value->size()) throw std::runtime_error("axes of different lengths");
    } else if (d.isTime()) {
        const std::int32_t S = r.readInteger();
        const std::int32_t P = r.readInteger();
        // The counts are widened to 64 bits before adding one, so a count of INT32_MAX cannot
        // overflow.
        if (S < 0 || P < 0) throw std::runtime_error("negative series count");
        const std::uint64_t series = static_cast<std::uint64_t>(S) + 1;
        const std::uint64_t points = static_cast<std::uint64_t>(P) + 1;
        // Each series needs at least a String plus its points' Floats: P = 99 gives 100 points and
        // at least 2 + 200 = 202 bytes per series.
        needBytes(r, series, kMinStringBytes + points * kMinFloatBytes);
        d._timegrname.resize(series);
        d._timegrvalue.resize(series);
        for (std::uint64_t s = 0; s < series; ++s) {
            d._timegrname[s] = r.readString();
            auto values = std::make_shared<engine::TRealArray>(points, 0.0);
            for (auto& v : *values) {
                if (pump) pump();
                v = r.readFloat();
            }
            d._timegrvalue[s] = std::move(values);
        }
    } else {
        // An unknown kind stops here, with both increments left at 0 and the rest of the bytes
        // unread.
        return f;
    }
    f.lastspinv = r.readInteger();
    f.lastspinh = r.readInteger();
    return f;
}

void writeGraphFile(const std::string& path, const GraphData& d, std::int32_t lastspinv, std::int32_t lastspinh) {
    // The bytes are encoded in full before the file is touched, so a refused GraphData writes
    // nothing.
    stream::writeFileAtomic(path, encodeGraphFile(d, lastspinv, lastspinh));
}

GraphFile readGraphFile(const std::string& path, const std::function<void()>& pump) {
    return decodeGraphFile(stream::readFileBytes(path), pump);
}

namespace {

// The position of the file name's extension dot, or npos.
std::size_t extensionDot(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash or backslash belongs to a directory: "runs.v2/graph" has no
    // extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
    return dot;
}

std::string withExtension(const std::string& path, const char* ext) {
    // With npos, substr keeps the whole path and only appends the extension.
    return path.substr(0, extensionDot(path)) + ext;
}

}  // namespace

// Examples: "run.txt" with the bitmap filter becomes "run.bmp"; "run.stm" with it is kept; "run"
// with the graph filter becomes "run.stm"; "run.BMP" lowers to ".bmp" and is kept as typed.
std::string graphSaveName(const std::string& chosen, int filterIndex, bool drawnGraph) {
    if (!drawnGraph) return withExtension(chosen, ".bmp");
    const std::size_t dot = extensionDot(chosen);
    const std::string e = dot == std::string::npos ? std::string() : lowerAscii(chosen.substr(dot));
    if (filterIndex == kBitmapFilter && e != ".stm") return withExtension(chosen, ".bmp");
    if (e == ".bmp" || e == ".stm") return chosen;
    return withExtension(chosen, ".stm");
}

}  // namespace quelta::graph
