// The scheme file reader on arbitrary bytes; a scheme that reads is then
// checked, its links are traced and it is edited as the window would. A scheme
// that passes the check is run over a short time frame, and its export is read
// back by the text model reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "scheme/geometry.h"
#include "scheme/model_export.h"
#include "scheme/scheme_editor.h"
#include "scheme/scheme_file.h"
#include "scheme/scheme_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelta::scheme;
    namespace engine = quelta::engine;
    Scheme s;
    if (!decodeScheme(std::vector<std::uint8_t>(data, data + size), s, {})) return 0;
    s.completenessCheck();
    if (s.SchemaGood) {
        engine::ModelStore store;
        engine::EngineHost host;
        engine::Engine eng(store, host);
        RunScheme(s, eng, "0", "3", "1", {});
        eng.readtextmodelLines(exportLines(s, "0", "3", "1", {}));
    }
    for (const TConection& c : s.Conections)
        linkPath({c.FromCenterX, c.FromCenterY}, {c.BeginX, c.BeginY}, {c.EndX, c.EndY}, ColumnWindow{-16, 2000});
    SchemeEditor ed(s);
    for (const TElement& e : std::vector<TElement>(s.Elements)) {
        ed.ConectionClick();
        ed.PaintBox1MouseDown(e.CenterX, e.CenterY, false);
        const std::int32_t x = wrap32(std::int64_t(e.CenterX) + 30), y = wrap32(std::int64_t(e.CenterY) + 7);
        ed.PaintBox1MouseMove(x, y, false);
        ed.PaintBox1MouseUp(x, y, false);
    }
    if (!s.Elements.empty()) {
        ed.XoaButtonClick();
        ed.PaintBox1MouseDown(s.Elements[0].CenterX, s.Elements[0].CenterY, false);
        ed.PaintBox1MouseUp(s.Elements[0].CenterX, s.Elements[0].CenterY, false);
        ed.SpeedButton4Click();
    }
    return 0;
}
