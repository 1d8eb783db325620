// Every graph file of the fuzz corpus and every one that once made the reader
// fail, drawn as the graph window draws an opened file: whatever values a
// file holds (NaN, infinities, the largest doubles, one point, a million), the
// drawing ends, with its picture or its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "draw_helpers.h"
#include "graph/graph_file.h"
#include "graph/spin_rules.h"
#include "stream/file_io.h"

using namespace quelta;
using namespace quelta::graph;

TEST(GraphFileDrawing, EveryCorpusFileDrawsToItsEnd) {
    namespace fs = std::filesystem;
    int drawn = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path dir = fs::path(QUELTA_FUZZ_DIR) / kind / "graph_file";
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            GraphFile file;
            try {
                file = decodeGraphFile(stream::readFileBytes(entry.path().string()));
            } catch (const std::exception&) {
                continue;  // refused with "Error while opening file!"
            }
            if (!file.data.isTime() && !file.data.isPhase()) continue;
            const Increments inc = incrementsFromFile(file.lastspinv, file.lastspinh);
            const QFont font = defaultGraphFont();
            const int extra = file.data.isTime() ? 20 * fontPoints(font) + 50 : 0;
            GraphPicture picture = createbmp(extra, inc.lastspinh, inc.lastspinv, font, test::kGrid);
            auto drawing = file.data.isTime() ? timegraph(picture, file.data, {}) : phasegraph(picture, file.data, {});
            drawAll(*drawing);
            ++drawn;
        }
    }
    EXPECT_GT(drawn, 0);
}
