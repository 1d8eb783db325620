#pragma once
// The generated models of the benchmarks, as text model lines and as the
// structure their plain C++ twin computes from.
#include <random>
#include <string>
#include <vector>

namespace quelta::bench {

struct GeneratedModel {
    int states = 0, intermediates = 0, steps = 0;
    std::vector<std::string> lines;
    // Intermediate i (0-based): v = s[state]*c2 + f (+ v[previous]/10), or every
    // 7th one if(s[state]>1)then(c1)else(abs(c2)).
    std::vector<int> varState, varPrevious;  // previous: -1 for none
    std::vector<bool> varConditional;
    // Rate of state k: v[rateVar]*0.001 - s[k]*c2.
    std::vector<int> rateVar;
};

// States s1..sN with rates; intermediates v1..vM each naming a state, a constant
// and an earlier intermediate, so the order has real work to do. Listed f rises
// from 1 to 2 over the run. Start 0, step 1.
inline GeneratedModel generatedModel(int states, int intermediates, int steps) {
    GeneratedModel m;
    m.states = states;
    m.intermediates = intermediates;
    m.steps = steps;
    std::mt19937 rng(42);
    m.lines = {"[*]starttime=0", "[*]endtime=" + std::to_string(steps), "[*]timestep=1",
               "constant_elements", "[*]c1=0.5", "[*]c2=0.01", "listed_elements",
               "[*]f=/-+-/0=1/" + std::to_string(steps) + "=2", "intermediate_elements"};
    for (int i = 1; i <= intermediates; ++i) {
        const int s = 1 + static_cast<int>(rng() % states);
        std::string f = "[*]v" + std::to_string(i) + "=s" + std::to_string(s) + "*c2+f";
        int previous = -1;
        if (i > 1) {
            previous = static_cast<int>(1 + rng() % (i - 1));
            f += "+v" + std::to_string(previous) + "/10";
        }
        const bool conditional = i % 7 == 0;
        if (conditional) f = "[*]v" + std::to_string(i) + "=if(s" + std::to_string(s) + ">1)then(c1)else(abs(c2))";
        m.lines.push_back(f);
        m.varState.push_back(s - 1);
        m.varPrevious.push_back(previous - 1);
        m.varConditional.push_back(conditional);
    }
    m.lines.push_back("state_elements");
    for (int s = 1; s <= states; ++s) {
        m.lines.push_back("[*]s" + std::to_string(s) + "=" + std::to_string(1 + s % 5));
        const int v = static_cast<int>(1 + rng() % intermediates);
        m.lines.push_back("[**]r" + std::to_string(s) + "=v" + std::to_string(v) + "*0.001-s" + std::to_string(s) + "*c2");
        m.rateVar.push_back(v - 1);
    }
    return m;
}

struct ModelSize {
    const char* name;
    int states, intermediates, steps;
};

inline constexpr ModelSize kSizes[] = {
    {"small", 10, 30, 1000},
    {"medium", 100, 300, 10000},
    {"large", 1000, 3000, 10000},
};

}  // namespace quelta::bench
