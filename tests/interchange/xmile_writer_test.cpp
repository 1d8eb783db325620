/*
 * Checks the XMILE writer by round trips: a model's lines are written as XMILE, read back through
 * the importer, and compared with what went in. Whole example models must give the same simulated
 * values in four-decimal and double arithmetic. Single formulas must come back as the same text. A
 * small stock-and-flow model must yield particular XML fragments, and incomplete or malformed
 * models must be refused.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/engine.h"
#include "engine/literal_evaluator.h"
#include "interchange/import.h"
#include "interchange/xmile_writer.h"
#include "round_trip.h"
#include "scheme/model_export.h"
#include "scheme/scheme.h"

using namespace quelta;
using namespace quelta::interchange;
using quelta::test::roundTrip;


// Every `.ptm` example is read as lines directly. Every `.vec` scheme is first exported to lines
// over the time frame 0 to 50 with step 0.5. Other files are skipped.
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
        // `roundTrip` returns an empty string when the values agree, so any text it returns is a
        // description of the difference.
        EXPECT_EQ(roundTrip(lines, engine::Arithmetic::FourDecimal), "") << entry.path();
        EXPECT_EQ(roundTrip(lines, engine::Arithmetic::Double), "") << entry.path() << " in double precision";
    }
    // Guards against an empty or misplaced examples folder, which would otherwise let the test
    // pass without checking anything.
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
        // The smallest complete model around the formula: a time frame, three constants, and the
        // formula as the single intermediate element `x`.
        const std::vector<std::string> lines{"[*]starttime=0", "[*]endtime=1", "[*]timestep=1", "constant_elements",
                                             "[*]a=2", "[*]b=3", "[*]c=5", "listed_elements", "intermediate_elements",
                                             std::string("[*]x=") + c.formula, "state_elements"};
        const XmileOutput x = writeXmile(lines, {}, "m");
        ASSERT_TRUE(x.ok) << x.message;
        const ImportResult back = importText(x.xml, "m.xmile");
        ASSERT_FALSE(back.refused) << back.report;
        // The formula must appear verbatim among the imported lines, so parentheses and operator
        // order have to survive the trip unchanged.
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
    // Only `stock` is given a view position, and it is expected back as the `x` and `y` attributes
    // of its stock element.
    const XmileOutput x = writeXmile(lines, {{"stock", Point{100, 50}}}, "m");
    ASSERT_TRUE(x.ok) << x.message;
    // The rate `inflow-outflow` turns into inflow and outflow tags. The rate `k*2` becomes a flow
    // named after the lowercased rate element. The listed element's points 0 and 10 become `xpts`,
    // and the timestep becomes `dt`.
    for (const char* w : {"<inflow>inflow</inflow>", "<outflow>outflow</outflow>", "<flow name=\"inflow\">",
                          "<flow name=\"changerateof_other\">", "<xpts>0,10</xpts>", "<dt>0.5</dt>",
                          "<stock name=\"stock\" x=\"100\" y=\"50\"/>"})
        EXPECT_NE(x.xml.find(w), std::string::npos) << w << "\n" << x.xml;
    // A model with no time frame end, no timestep and no element sections is refused.
    EXPECT_FALSE(writeXmile({"[*]starttime=0"}, {}, "m").ok);
    const std::vector<std::string> bad{"[*]starttime=0", "[*]endtime=1", "[*]timestep=1", "constant_elements",
                                       "listed_elements", "intermediate_elements", "[*]x=2(3)", "state_elements"};
    // `2(3)` is not an accepted formula, so writing fails rather than producing XML.
    EXPECT_FALSE(writeXmile(bad, {}, "m").ok);
}
