// A multi-run analysis piece as bytes: what a process that ran some of the
// runs sends to the one that merges them. Every count is checked against the
// bytes that remain before anything is sized by it.
#include <cmath>

#include "analysis/bytes.h"
#include "analysis/multirun.h"

namespace quelta::analysis {

namespace {

// Decode refuses any bytes that do not start with these four.
constexpr char kMagic[4] = {'Q', 'M', 'R', 'P'};
// Decode accepts only this exact version, so a change to the layout below needs a new number.
constexpr std::uint32_t kVersion = 1;
// Written in host order, so a reader of the other byte order sees a different number and refuses
// the piece, whose doubles are copied raw.
constexpr std::uint32_t kByteOrder = 0x01020304;

// A 64-bit byte count and then the bytes, with no terminator, so the text may hold zero bytes.
void putText(std::string& out, const std::string& text) {
    bytes::put(out, static_cast<std::uint64_t>(text.size()));
    out += text;
}

bool getText(std::string_view& in, std::string& text) {
    std::uint64_t n = 0;
    // n is checked against the remaining bytes before assign sizes anything, so a damaged length
    // fails instead of allocating.
    if (!bytes::get(in, n) || n > in.size()) return false;
    text.assign(in.data(), static_cast<std::size_t>(n));
    in.remove_prefix(static_cast<std::size_t>(n));
    return true;
}

void putError(std::string& out, const engine::EngineError& e) {
    putText(out, e.message);
    const engine::ErrorLocation& w = e.where;
    bytes::put(out, w.line);
    putText(out, w.lineText);
    putText(out, w.element);
    putText(out, w.formula);
    bytes::put(out, static_cast<std::uint8_t>(w.atStep));
    bytes::put(out, w.step);
    bytes::put(out, w.time);
    putText(out, w.note);
}

bool getError(std::string_view& in, engine::EngineError& e) {
    engine::ErrorLocation& w = e.where;
    std::uint8_t atStep = 0;
    // Fails on any short field, and on atStep other than 0 or 1.
    if (!getText(in, e.message) || !bytes::get(in, w.line) || !getText(in, w.lineText) || !getText(in, w.element) ||
        !getText(in, w.formula) || !bytes::get(in, atStep) || atStep > 1 || !bytes::get(in, w.step) ||
        !bytes::get(in, w.time) || !getText(in, w.note))
        return false;
    w.atStep = atStep == 1;
    return true;
}

// The fewest bytes one cell of a sketch piece takes: two empty sides, the
// zero and total counts, an empty exact sum, and the extremes.
constexpr std::uint64_t kSketchCellBytes = 2 * (4 + 8) + 8 + 8 + (8 + 8) + 8 + 8;

}  // namespace

std::string encodeMultiRunPiece(const MultiRunPiece& p) {
    std::string out(kMagic, sizeof kMagic);
    bytes::put(out, kVersion);
    bytes::put(out, kByteOrder);
    bytes::put(out, p.first);
    bytes::put(out, p.count);
    bytes::put(out, static_cast<std::uint8_t>(p.exact));
    bytes::put(out, p.cells);
    bytes::put(out, static_cast<std::uint8_t>(p.end));
    putText(out, p.message);
    // A refused piece ends after its message, and decode requires the bytes to end exactly there.
    if (p.end == MultiRunEnd::Refused) return out;
    // One byte per run, 0 or 1, so completed must hold count entries.
    out.append(reinterpret_cast<const char*>(p.completed.data()), p.completed.size());
    if (p.exact) {
        out.reserve(out.size() + p.cells * p.count * sizeof(double) + 256);
        // Only the first count values of each cell's row are written; the padding up to stride is
        // dropped and decode rebuilds it. Example: count 5 writes 40 bytes per cell, not 64.
        for (std::uint64_t c = 0; c < p.cells && p.count > 0; ++c)
            out.append(reinterpret_cast<const char*>(p.values.data() + c * p.stride), p.count * sizeof(double));
    } else {
        // Per cell the order is sketch, sum, lo and hi, the order decode reads them in.
        for (std::uint64_t c = 0; c < p.cells; ++c) {
            p.sketches[c].encode(out);
            p.sums[c].encode(out);
            bytes::put(out, p.lo[c]);
            bytes::put(out, p.hi[c]);
        }
    }
    bytes::put(out, static_cast<std::uint8_t>(p.failure.has_value()));
    if (p.failure) {
        putError(out, *p.failure);
        bytes::put(out, p.failedRun);
        bytes::put(out, static_cast<std::uint64_t>(p.failedValues.size()));
        for (const double v : p.failedValues) bytes::put(out, v);
    }
    return out;
}

std::optional<MultiRunPiece> decodeMultiRunPiece(std::string_view in) {
    MultiRunPiece p;
    std::uint32_t version = 0, order = 0;
    std::uint8_t exact = 0, end = 0;
    if (in.size() < sizeof kMagic || in.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
        return std::nullopt;
    in.remove_prefix(sizeof kMagic);
    // Fields are read in encode's order; end must not exceed Refused, the last enumerator.
    if (!bytes::get(in, version) || version != kVersion || !bytes::get(in, order) || order != kByteOrder ||
        !bytes::get(in, p.first) || !bytes::get(in, p.count) || !bytes::get(in, exact) || exact > 1 ||
        !bytes::get(in, p.cells) || !bytes::get(in, end) || end > static_cast<std::uint8_t>(MultiRunEnd::Refused) ||
        !getText(in, p.message))
        return std::nullopt;
    p.exact = exact == 1;
    p.end = static_cast<MultiRunEnd>(end);
    if (p.end == MultiRunEnd::Refused) {
        if (!in.empty()) return std::nullopt;
        return p;
    }
    // The completed flags take count bytes, so count is bounded by what remains before it sizes
    // them.
    if (p.count > in.size()) return std::nullopt;
    p.completed.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(p.count));
    in.remove_prefix(static_cast<std::size_t>(p.count));
    for (const std::uint8_t c : p.completed)
        if (c > 1) return std::nullopt;
    if (p.exact) {
        if (p.count > 0) {
            // Dividing instead of multiplying cells by count by 8 cannot overflow. Example: 800
            // bytes left with count 5 allows 20 cells at most.
            if (p.cells > in.size() / sizeof(double) / p.count) return std::nullopt;
            // Rounds count up to a multiple of 8 doubles, 64 bytes: count 5 gives stride 8 and
            // count 9 gives 16, so each cell's row starts on its own cache line.
            p.stride = (p.count + 7) / 8 * 8;
            p.values.assign(p.cells * p.stride, 0.0);
            for (std::uint64_t c = 0; c < p.cells; ++c) {
                std::memcpy(p.values.data() + c * p.stride, in.data(), p.count * sizeof(double));
                in.remove_prefix(p.count * sizeof(double));
            }
        }
    } else {
        // cells is bounded by the fewest bytes a cell can take before the four vectors are sized
        // by it.
        if (!bytes::fits(in, p.cells, kSketchCellBytes)) return std::nullopt;
        p.sketches.resize(p.cells);
        p.sums.resize(p.cells);
        p.lo.resize(p.cells);
        p.hi.resize(p.cells);
        for (std::uint64_t c = 0; c < p.cells; ++c)
            if (!p.sketches[c].decode(in) || !p.sums[c].decode(in) || !bytes::get(in, p.lo[c]) ||
                !bytes::get(in, p.hi[c]))
                return std::nullopt;
    }
    std::uint8_t failed = 0;
    if (!bytes::get(in, failed) || failed > 1) return std::nullopt;
    if (failed) {
        engine::EngineError e;
        std::uint64_t n = 0;
        // n is bounded by the remaining bytes before failedValues is sized by it.
        if (!getError(in, e) || !bytes::get(in, p.failedRun) || !bytes::get(in, n) || !bytes::fits(in, n, sizeof(double)))
            return std::nullopt;
        p.failure = std::move(e);
        p.failedValues.resize(static_cast<std::size_t>(n));
        for (double& v : p.failedValues) bytes::get(in, v);
    }
    // Any bytes left over make the whole piece invalid.
    if (!in.empty()) return std::nullopt;
    return p;
}

}  // namespace quelta::analysis
