// The example schemes are drawn here with the mouse editing, filled in as the
// element dialogs leave elements, and compared with the files in examples/.
// QUELTA_WRITE_EXAMPLES=1 writes them afresh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <algorithm>

#include "engine/engine.h"
#include "scheme/scheme_editor.h"
#include "scheme/scheme_file.h"
#include "stream/file_io.h"

using namespace quelta;
using namespace quelta::scheme;

namespace {

// Bundles a scheme with an editor bound to it, so the examples are built by the same tool clicks
// and mouse events a user makes.
struct Drawing {
    Scheme s;
    SchemeEditor ed{s};

    // The member-function pointer picks the tool, and a press and release at one point inserts the
    // element.
    std::int32_t place(EditorOutput (SchemeEditor::*button)(), int x, int y, const std::string& name,
                       const std::string& var, const std::string& value, const std::string& equation) {
        (ed.*button)();
        ed.PaintBox1MouseDown(x, y, false);
        ed.PaintBox1MouseUp(x, y, false);
        // The element just inserted is the last in Elements, and its fields are then set as a
        // dialog would leave them.
        const std::int32_t i = static_cast<std::int32_t>(s.Elements.size()) - 1;
        TElement& e = s.Elements[i];
        e.Name = name;
        e.VarName = var;
        e.InitialValue = value;
        e.Equation = equation;
        return i;
    }

    // Press on the source's centre, move pixel by pixel towards the target's
    // centre (with a sideways bow, so the link is an arc), release just inside
    // the target.
    void connect(std::int32_t from, std::int32_t to, int bow = 0) {
        ed.ConectionClick();
        const TElement a = s.Elements[from], b = s.Elements[to];
        ed.PaintBox1MouseDown(a.CenterX, a.CenterY, false);
        const double dx = b.CenterX - a.CenterX, dy = b.CenterY - a.CenterY;
        const double len = std::hypot(dx, dy);
        const int steps = static_cast<int>(len);
        int x = a.CenterX, y = a.CenterY;
        // If the centres are closer than 14 pixels, no move is sent and the release lands on the
        // source's centre.
        for (int k = 0; k <= steps - 14; ++k) {
            const double t = double(k) / steps;
            // The bow term is zero at both ends and peaks at `bow` when t is 0.5. For example, bow
            // 20 puts the midpoint 20 pixels off the straight line, along the perpendicular
            // (-dy/len, dx/len).
            const double side = bow * 4 * t * (1 - t);
            x = static_cast<int>(std::lround(a.CenterX + dx * t - dy / len * side));
            y = static_cast<int>(std::lround(a.CenterY + dy * t + dx / len * side));
            ed.PaintBox1MouseMove(x, y, false);
        }
        // The release goes where the last move ended. A message means the editor refused the link,
        // and the first one is printed.
        const EditorOutput out = ed.PaintBox1MouseUp(x, y, false);
        ASSERT_TRUE(out.messages.empty()) << out.messages.front();
    }

    // A click on empty space leaves nothing selected.
    Scheme done() {
        // (2,2) is assumed to lie on no element.
        ed.PaintBox1MouseDown(2, 2, false);
        ed.PaintBox1MouseUp(2, 2, false);
        return s;
    }
};

// The scheme of examples/population.ptm: births at a listed rate, deaths at a constant one.
Scheme population() {
    Drawing d;
    const auto pop = d.place(&SchemeEditor::StatebuttonClick, 260, 200, "Population", "population", "1000",
                             "births-deaths");
    const auto births = d.place(&SchemeEditor::VarButtonClick, 120, 100, "Births", "births", "0",
                                "birthrate*population");
    const auto deaths = d.place(&SchemeEditor::VarButtonClick, 400, 100, "Deaths", "deaths", "0",
                                "deathrate*population");
    const auto br = d.place(&SchemeEditor::ListFunctionClick, 60, 260, "Birth rate", "birthrate", "0", "0");
    TElement& rate = d.s.Elements[br];
    rate.LFCalc = "-+-";
    rate.LFtime = {0, 20, 50};
    rate.LFvalue = {0.03, 0.025, 0.015};
    const auto dr = d.place(&SchemeEditor::ConstButtonClick, 460, 260, "Death rate", "deathrate", "0.01", "0");
    // Each pair of links reverses direction with the same bow. The perpendicular then flips, so
    // the two arcs curve to opposite sides and do not overlap.
    d.connect(births, pop, 20);
    d.connect(pop, births, 20);
    d.connect(deaths, pop, -20);
    d.connect(pop, deaths, -20);
    d.connect(br, births);
    d.connect(dr, deaths);
    d.s.Sothutu = true;
    return d.done();
}

// A tank filled by a listed inflow and drained in proportion to its content.
Scheme tank() {
    Drawing d;
    const auto water = d.place(&SchemeEditor::StatebuttonClick, 260, 160, "Water", "water", "50", "inflow-outflow");
    const auto inflow = d.place(&SchemeEditor::ListFunctionClick, 80, 160, "Inflow", "inflow", "0", "0");
    const auto outflow = d.place(&SchemeEditor::VarButtonClick, 440, 160, "Outflow", "outflow", "0", "water*k");
    const auto k = d.place(&SchemeEditor::ConstButtonClick, 440, 300, "Drain rate", "k", "0.1", "0");
    TElement& lf = d.s.Elements[inflow];
    lf.LFCalc = "-+-";
    lf.LFtime = {0, 10, 20};
    lf.LFvalue = {5, 20, 0};
    d.connect(inflow, water);
    d.connect(water, outflow, 25);
    d.connect(outflow, water, 25);
    d.connect(k, outflow);
    d.s.DiemNoiCuoi = true;
    return d.done();
}

}  // namespace

// Each example must pass the completeness check, have the expected number of links, and encode to
// exactly the bytes stored in examples/.
TEST(SchemeExamples, AreWhatTheEditorDrawsAndPassTheCheck) {
    const engine::NumberFormat fmt;
    const bool write = std::getenv("QUELTA_WRITE_EXAMPLES") != nullptr;
    for (auto [name, scheme] : {std::pair{"population.vec", population()}, std::pair{"tank.vec", tank()}}) {
        // The check runs on a copy, so the encoded scheme is the one the drawing produced.
        Scheme checked = scheme;
        const auto lines = checked.completenessCheck();
        EXPECT_TRUE(checked.SchemaGood) << name << ": " << lines.front();
        EXPECT_EQ(scheme.Conections.size(), name == std::string("population.vec") ? 6u : 4u) << name;
        const std::string path = std::string(QUELTA_EXAMPLES_DIR) + "/" + name;
        const auto bytes = encodeScheme(scheme, fmt);
        // The file is written only when the variable is set; either way it is then read back and
        // compared.
        if (write) stream::writeFileAtomic(path, bytes);
        ASSERT_TRUE(stream::fileExists(path)) << path;
        EXPECT_EQ(stream::readFileBytes(path), bytes) << name;
    }
}

TEST(SchemeExamples, PopulationSchemeIsTheModelOfItsTextModel) {
    const auto lines = engine::readModelFileLines(std::string(QUELTA_EXAMPLES_DIR) + "/population.ptm");
    const Scheme s = population();
    const engine::NumberFormat fmt;
    std::vector<std::string> expected;
    // Each element yields the line or lines expected in the text model. A state gives two lines,
    // its initial value and its rate formula, while a listed element gives its flags followed by
    // "/time=value" pairs.
    for (const TElement& e : s.Elements) {
        switch (e.kind()) {
            case ElementKind::Constant: expected.push_back("[*]" + e.VarName + "=" + e.InitialValue); break;
            case ElementKind::Intermediate: expected.push_back("[*]" + e.VarName + "=" + e.Equation); break;
            case ElementKind::State:
                expected.push_back("[*]" + e.VarName + "=" + e.InitialValue);
                expected.push_back("[**]ChangeRateOf_" + e.VarName + "=" + e.Equation);
                break;
            case ElementKind::Listed: {
                std::string line = "[*]" + e.VarName + "=/" + e.LFCalc;
                for (std::size_t k = 0; k < e.LFtime.size(); ++k)
                    line += "/" + engine::formatTime(e.LFtime[k], fmt) + "=" + engine::formatTime(e.LFvalue[k], fmt);
                expected.push_back(line);
                break;
            }
            case ElementKind::Unknown: break;
        }
    }
    // The file holds exactly seven lines beyond those built here. Only the presence of each
    // expected line is checked, not the order.
    EXPECT_EQ(expected.size() + 7, lines.size());
    for (const auto& line : expected)
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), line) != lines.end()) << line;
}
