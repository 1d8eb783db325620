#pragma once
// The graph file (.stm): a tagged value stream holding a time graph's series or
// a phase graph's two axes, then the height and width increments. Floats are
// written in the 10-byte extended form.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graph/graph_data.h"

namespace quelta::graph {

inline constexpr const char* kOpenError = "Error while opening file!";
inline constexpr const char* kSaveError = "Error while saving file!";

struct GraphFile {
    GraphData data;  // `_phaseortime` is the file's first string, whatever it is
    std::int32_t lastspinv = 0;  // height increment
    std::int32_t lastspinh = 0;  // width increment
};

// Throws std::runtime_error for what a graph file cannot hold: no series,
// series of different lengths, an empty axis, axes of different lengths, or a
// kind other than "time" and "phase" (so no file is written that reads back
// differently).
std::vector<std::uint8_t> encodeGraphFile(const GraphData& d, std::int32_t lastspinv, std::int32_t lastspinh);

// Throws std::runtime_error or stream::StreamError for a damaged file: a
// truncated one, a wrong tag, counts the file has no bytes for, negative counts,
// or axes of different lengths. A first string other than "time" or "phase"
// reads nothing more and is no error. `pump` runs before every Float read (the
// window lets messages be handled there).
GraphFile decodeGraphFile(const std::vector<std::uint8_t>& bytes, const std::function<void()>& pump = {});

void writeGraphFile(const std::string& path, const GraphData& d, std::int32_t lastspinv,
                    std::int32_t lastspinh);  // atomic
GraphFile readGraphFile(const std::string& path, const std::function<void()>& pump = {});

// The graph window's save dialog filters, numbered as the dialog numbers them.
enum SaveFilter { kGraphFilter = 1, kBitmapFilter = 2, kAllFilesFilter = 3 };

// The extension rule of the graph window's save dialog. A plain picture is
// always a ".bmp". For a drawn graph: with the bitmap filter any extension but
// ".stm" becomes ".bmp"; otherwise ".bmp" stays and any other extension, or
// none, becomes ".stm". Only the last dot of the file name counts.
std::string graphSaveName(const std::string& chosen, int filterIndex, bool drawnGraph);

}  // namespace quelta::graph
