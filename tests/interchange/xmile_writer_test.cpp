#include <gtest/gtest.h>

#include <filesystem>

#include "engine/engine.h"
#include "engine/literal_evaluator.h"
#include "interchange/import.h"
#include "interchange/xmile_writer.h"
#include "scheme/model_export.h"
#include "scheme/scheme.h"

using namespace quelta;
using namespace quelta::interchange;

namespace {

struct RunResult {
    engine::ModelStore store;
    engine::EngineHost host;
};

void runLines(RunResult& r, const std::vector<std::string>& lines, engine::Arithmetic a) {
    engine::Engine eng(r.store, r.host);
    r.store.arithmetic = a;
    r.store.exitRUN = false;
    eng.readtextmodelLines(lines);
}

// Every element of the first run has the same values in the second: states by
// name (their rates by their state), the other kinds by name.
std::string firstDifference(const engine::ModelStore& a, const engine::ModelStore& b) {
    auto find = [](const engine::ArrayOfStr& names, int count, const std::string& n) {
        for (int k = 1; k <= count; ++k)
            if (names[k] == n) return k;
        return 0;
    };
    auto same = [&](const std::string& what, const engine::TRealArrayRef& x, const engine::TRealArrayRef& y) {
        if (!x || !y || *x != *y) return "values of " + what + " differ";
        return std::string();
    };
    if (a.ntime != b.ntime) return "step counts differ";
    for (int k = 1; k <= a.ns; ++k) {
        const int j = find(b.statename, b.ns, a.statename[k]);
        if (!j) return "no state " + a.statename[k];
        if (auto d = same(a.statename[k], a.statevalue[k], b.statevalue[j]); !d.empty()) return d;
        if (auto d = same("the rate of " + a.statename[k], a.ratevalue[k], b.ratevalue[j]); !d.empty()) return d;
    }
    for (int k = 1; k <= a.nv; ++k) {
        const int j = find(b.varparamname, b.nv, a.varparamname[k]);
        if (!j) return "no intermediate " + a.varparamname[k];
        if (auto d = same(a.varparamname[k], a.varparamvalue[k], b.varparamvalue[j]); !d.empty()) return d;
    }
    for (int k = 1; k <= a.np; ++k) {
        const int j = find(b.paramname, b.np, a.paramname[k]);
        if (!j || (*a.paramvalue)[k] != (*b.paramvalue)[j]) return "constant " + a.paramname[k] + " differs";
    }
    for (int k = 1; k <= a.nLF; ++k) {
        const int j = find(b.LFName, b.nLF, a.LFName[k]);
        if (!j) return "no listed element " + a.LFName[k];
        if (auto d = same(a.LFName[k], a.LFValue[k], b.LFValue[j]); !d.empty()) return d;
    }
    return {};
}

// The lines written as XMILE, read back and run again in the same arithmetic.
std::string roundTrip(const std::vector<std::string>& lines, engine::Arithmetic arithmetic) {
    RunResult first;
    runLines(first, lines, arithmetic);
    if (first.store.exitRUN) return "the model does not run";
    const XmileOutput x = writeXmile(lines, {}, "model");
    if (!x.ok) return x.message;
    const ImportResult back = importText(x.xml, "back.xmile");
    if (back.refused) return back.report;
    RunResult second;
    runLines(second, back.lines, arithmetic);
    if (second.store.exitRUN) return "the model read back does not run";
    return firstDifference(first.store, second.store);
}

}  // namespace

TEST(XmileWriter, ExamplesComeBackToTheSameValues) {
    int models = 0;
    for (const auto& entry : std::filesystem::directory_iterator(EXAMPLES_DIR)) {
        const auto ext = entry.path().extension();
        std::vector<std::string> lines;
        if (ext == ".ptm") {
            lines = engine::readModelFileLines(entry.path().string());
        } else if (ext == ".vec") {
            scheme::Scheme s;
            ASSERT_TRUE(s.open(entry.path().string(), engine::NumberFormat{}).ok) << entry.path();
            lines = scheme::exportLines(s, "0", "50", "0.5", engine::NumberFormat{});
        } else {
            continue;
        }
        ++models;
        EXPECT_EQ(roundTrip(lines, engine::Arithmetic::FourDecimal), "") << entry.path();
        EXPECT_EQ(roundTrip(lines, engine::Arithmetic::Double), "") << entry.path() << " in double precision";
    }
    EXPECT_GT(models, 0);
}

TEST(XmileWriter, FormulasKeepTheirShape) {
    struct Case {
        const char* formula;
    };
    // Each formula, written as XMILE and read back, is the same text again.
    const Case cases[] = {
        {"a*b/c"},           {"a-(b-c)"},          {"-a*b+c"},   {"a/(b*c)"},
        {"abs(a-b)*2"},      {"sqr(a+1)"},         {"exp(a)/ln(b)"},
        {"if((a>1)and(b<2))then(a*2)else(b)"},     {"if(not(a=b))then(1)else(if(a<b)then(2)else(3))"},
        {"0.00005*a+1000000"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines{"[*]starttime=0", "[*]endtime=1", "[*]timestep=1", "constant_elements",
                                             "[*]a=2", "[*]b=3", "[*]c=5", "listed_elements", "intermediate_elements",
                                             std::string("[*]x=") + c.formula, "state_elements"};
        const XmileOutput x = writeXmile(lines, {}, "m");
        ASSERT_TRUE(x.ok) << x.message;
        const ImportResult back = importText(x.xml, "m.xmile");
        ASSERT_FALSE(back.refused) << back.report;
        EXPECT_NE(std::find(back.lines.begin(), back.lines.end(), std::string("[*]x=") + c.formula), back.lines.end())
            << c.formula << "\n" << x.xml;
    }
}

TEST(XmileWriter, StocksWithFlowsAndAView) {
    const std::vector<std::string> lines{"[*]starttime=0", "[*]endtime=10", "[*]timestep=0.5", "constant_elements",
                                         "[*]k=0.1", "listed_elements", "[*]f=/-+-/0=1/10=2",
                                         "intermediate_elements", "[*]inflow=k*f", "[*]outflow=k*stock",
                                         "state_elements", "[*]stock=100", "[**]ChangeRateOf_stock=inflow-outflow",
                                         "[*]other=1", "[**]ChangeRateOf_other=k*2"};
    const XmileOutput x = writeXmile(lines, {{"stock", Point{100, 50}}}, "m");
    ASSERT_TRUE(x.ok) << x.message;
    for (const char* w : {"<inflow>inflow</inflow>", "<outflow>outflow</outflow>", "<flow name=\"inflow\">",
                          "<flow name=\"changerateof_other\">", "<xpts>0,10</xpts>", "<dt>0.5</dt>",
                          "<stock name=\"stock\" x=\"100\" y=\"50\"/>"})
        EXPECT_NE(x.xml.find(w), std::string::npos) << w << "\n" << x.xml;
    EXPECT_FALSE(writeXmile({"[*]starttime=0"}, {}, "m").ok);
    const std::vector<std::string> bad{"[*]starttime=0", "[*]endtime=1", "[*]timestep=1", "constant_elements",
                                       "listed_elements", "intermediate_elements", "[*]x=2(3)", "state_elements"};
    EXPECT_FALSE(writeXmile(bad, {}, "m").ok);
}
