/*
 * Builds the two name tables from a store and reads a resolved name's value. build puts the five
 * reserved names into each table, then each element kind in that table's order, using
 * insert_or_assign so an equal name added later replaces an earlier one. nameValue then reads the
 * store's arrays at the current run step and throws out_of_range when an array is missing or too
 * short.
 */
#include "engine/names.h"

#include <initializer_list>
#include <stdexcept>

namespace quelta::engine {

namespace {

// Added first, so an element that shares a reserved name replaces it in both tables.
void addReserved(auto& map) {
    map.insert_or_assign("runstep", NameRef{NameKind::Runstep, 0});
    map.insert_or_assign("starttime", NameRef{NameKind::Starttime, 0});
    map.insert_or_assign("timestep", NameRef{NameKind::Timestep, 0});
    map.insert_or_assign("endtime", NameRef{NameKind::Endtime, 0});
    map.insert_or_assign("time", NameRef{NameKind::Time, 0});
}

// Element k maps to index k from 1; the names.size() bound keeps a count larger than the name
// array from indexing past it. A name repeated within one kind keeps the highest number.
void addKind(auto& map, const ArrayOfStr& names, std::size_t count, NameKind kind) {
    for (std::size_t k = 1; k <= count && k < names.size(); ++k)
        map.insert_or_assign(names[k], NameRef{kind, static_cast<std::uint32_t>(k)});
}

}  // namespace

void NameTable::build(const ModelStore& s) {
    // Clearing drops names of an earlier model that the new one lacks.
    product_.clear();
    sum_.clear();
    // The reserved names, then each kind's in the table's search order.
    auto fill = [&s](auto& table, std::initializer_list<NameKind> order) {
        addReserved(table);
        for (const NameKind k : order) {
            switch (k) {
            case NameKind::State: addKind(table, s.statename, s.ns, k); break;
            case NameKind::Rate: addKind(table, s.ratename, s.ns, k); break;
            case NameKind::Listed: addKind(table, s.LFName, s.nLF, k); break;
            case NameKind::Constant: addKind(table, s.paramname, s.np, k); break;
            case NameKind::Intermediate: addKind(table, s.varparamname, s.nv, k); break;
            default: break;
            }
        }
    };
    // Only the last three kinds are ordered differently: a name held by both a listed and an
    // intermediate element resolves to the intermediate in products and to the listed in sums.
    fill(product_, {NameKind::State, NameKind::Rate, NameKind::Listed, NameKind::Constant, NameKind::Intermediate});
    fill(sum_, {NameKind::State, NameKind::Rate, NameKind::Intermediate, NameKind::Constant, NameKind::Listed});

    // Scanning one table suffices because both hold the same set of names.
    longestSigned_ = 0;
    for (const auto& [name, ref] : product_)
        if (name.find_first_of("+-") != std::string::npos)
            longestSigned_ = std::max(longestSigned_, name.size());
}

double nameValue(const ModelStore& s, NameRef ref) {
    const std::size_t step = s.runstep;
    // A row that is absent, unallocated or shorter than the current step throws out_of_range.
    auto perStep = [step](const AofTRealArray& a, std::uint32_t k) {
        if (k >= a.size() || !a[k] || step >= a[k]->size()) throw std::out_of_range("value array");
        return (*a[k])[step];
    };
    switch (ref.kind) {
        case NameKind::Runstep: return static_cast<double>(s.runstep);
        case NameKind::Starttime: return s.starttime;
        case NameKind::Timestep: return s.timestep;
        case NameKind::Endtime: return s.endtime;
        case NameKind::Time:
            if (!s.time || step >= s.time->size()) throw std::out_of_range("time");
            return (*s.time)[step];
        case NameKind::State: return perStep(s.statevalue, ref.index);
        case NameKind::Rate: return perStep(s.ratevalue, ref.index);
        case NameKind::Listed: return perStep(s.LFValue, ref.index);
        case NameKind::Intermediate: return perStep(s.varparamvalue, ref.index);
        // Constants hold one value for the whole run, so the step is not used.
        case NameKind::Constant:
            if (!s.paramvalue || ref.index >= s.paramvalue->size()) throw std::out_of_range("constant");
            return (*s.paramvalue)[ref.index];
    }
    throw std::out_of_range("name");
}

}  // namespace quelta::engine
