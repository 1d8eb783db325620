#pragma once
// Resolution of names in formulas: the reserved names and the elements, in the
// two search orders of the language (the last match in the order wins).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/model_store.h"

namespace quelta::engine {

enum class NameKind : std::uint8_t {
    Runstep,
    Starttime,
    Timestep,
    Endtime,
    Time,
    State,
    Rate,
    Listed,
    Constant,
    Intermediate,
};

struct NameRef {
    NameKind kind;
    std::uint32_t index;  // element number (1-based) for element kinds
};

class NameTable {
public:
    void build(const ModelStore& store);

    // Operand of a product or quotient: reserved, state, rate, listed, constant, intermediate.
    const NameRef* forProduct(std::string_view name) const { return find(product_, name); }
    // Term of a sum: reserved, state, rate, intermediate, constant, listed.
    const NameRef* forSum(std::string_view name) const { return find(sum_, name); }

    // Longest name that holds a "+" or "-" (a joined term can only ever match such a name).
    std::size_t longestSignedName() const { return longestSigned_; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, NameRef, Hash, std::equal_to<>>;
    static const NameRef* find(const Map& m, std::string_view name) {
        const auto it = m.find(name);
        return it == m.end() ? nullptr : &it->second;
    }
    Map product_, sum_;
    std::size_t longestSigned_ = 0;
};

// The value of a name at the store's current step.
double nameValue(const ModelStore& store, NameRef ref);

}  // namespace quelta::engine
