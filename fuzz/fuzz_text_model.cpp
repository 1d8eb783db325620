// The text model reader followed by a bounded run: a .ptm file of arbitrary bytes,
// or arbitrary plain text split into lines as the runner reads a plain text
// model. Time frames and element counts are capped so that a single input
// cannot ask for a huge run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/literal_evaluator.h"
#include "stream/value_stream.h"

namespace {

bool bounded(const quelta::engine::ModelLines& lines) {
    if (lines.size() > 400) return false;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() > 2000) return false;
    if (lines.size() < 3) return true;
    // Keep the run short: the step count must stay small.
    double v[3];
    for (int i = 0; i < 3; ++i) {
        const std::string line = quelta::engine::normalForm(lines[i]);
        const auto eq = line.find('=');
        const auto n = quelta::engine::parseUserNumber(eq == std::string::npos ? line : line.substr(eq + 1),
                                                       quelta::engine::NumberFormat{});
        if (!n) return true;  // the reader refuses it anyway
        v[i] = *n;
    }
    const auto steps = quelta::engine::stepCount(v[0], v[1], v[2]);
    return !steps || *steps <= 200;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Both ways a model reaches the reader: a .ptm stream, or plain text as
    // the runner splits it into lines.
    quelta::engine::ModelLines lines;
    if (data[0] & 1) {
        try {
            lines = quelta::engine::decodeModelLines(std::vector<std::uint8_t>(data + 1, data + size));
        } catch (const quelta::stream::StreamError&) {
            return 0;
        }
    } else {
        lines = quelta::engine::decodePlainTextModel(
            std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    }
    if (!bounded(lines)) return 0;
    quelta::engine::ModelStore store;
    quelta::engine::EngineHost host;
    quelta::engine::Engine eng(store, host);
    eng.readtextmodelLines(std::move(lines));
    return 0;
}
