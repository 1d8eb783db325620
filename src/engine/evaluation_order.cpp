/*
 * Finds which formulas name which elements and an order to evaluate them in. mentionLists gives,
 * for each formula i, the sorted, distinct indexes of the other names it uses; firstCycle searches
 * those lists for a circular definition; reorderByMentions turns cycle-free lists into an order in
 * which each entry follows every entry its formula names. Index i of the formulas and index i of
 * the names are taken as the same element, so an element's mention of itself is dropped.
 */
#include "engine/evaluation_order.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/engine.h"

namespace quelta::engine {

namespace {

constexpr std::string_view kDelimiters = "+-*/=()";

bool isDelimiter(char c) { return kDelimiters.find(c) != std::string_view::npos; }

}  // namespace

std::vector<std::vector<std::uint32_t>> mentionLists(const std::vector<std::string>& names,
                                                     const std::vector<std::string>& formulas) {
    const std::size_t n = formulas.size();
    std::vector<std::vector<std::uint32_t>> mentions(n);

    // A name without delimiters lies inside one delimiter-free segment of a
    // formula and must begin it; it must end it too, or stop one short of its
    // end where the segment ends in ">" or "<" and "=" follows (">=", "<=").
    // Other names are tried one by one, each distinct name once per formula.
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> plain;
    // Empty names and names holding a delimiter can span several segments, so they are matched by
    // mentionsname rather than by segment lookup.
    std::unordered_map<std::string, std::vector<std::uint32_t>> special;
    for (std::size_t j = 0; j < names.size(); ++j) {
        const std::string& name = names[j];
        // A name defined at several indexes keeps all of them, so a formula using it mentions
        // each.
        if (name.empty() || name.find_first_of(kDelimiters) != std::string::npos)
            special[name].push_back(static_cast<std::uint32_t>(j));
        else
            plain[name].push_back(static_cast<std::uint32_t>(j));
    }
    // Shortest first: a formula is only searched for names that fit in it.
    std::vector<std::pair<std::string_view, const std::vector<std::uint32_t>*>> byLength;
    for (const auto& [name, entries] : special) byLength.emplace_back(name, &entries);
    std::sort(byLength.begin(), byLength.end(),
              [](const auto& a, const auto& b) { return a.first.size() < b.first.size(); });
    // Counts every match before the self mention and duplicates are removed, so kMaxMentions
    // bounds the work itself; past it TooManyMentions is thrown.
    std::size_t total = 0;
    auto addAll = [&](std::size_t i, const std::vector<std::uint32_t>& entries) {
        total += entries.size();
        if (total > kMaxMentions) throw TooManyMentions{};
        for (const std::uint32_t j : entries)
            if (j != i) mentions[i].push_back(j);
    };
    auto add = [&](std::size_t i, std::string_view segment) {
        const auto it = plain.find(segment);
        if (it != plain.end()) addAll(i, it->second);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view e = formulas[i];
        std::size_t start = 0;
        // p runs one past the end so the last segment is taken too. For "a>=b" the segments are
        // "a>" (tried as "a>" and "a", since '=' follows) and "b".
        for (std::size_t p = 0; p <= e.size(); ++p) {
            if (p < e.size() && !isDelimiter(e[p])) continue;
            const std::string_view segment = e.substr(start, p - start);
            if (!segment.empty()) {
                add(i, segment);
                if (p < e.size() && e[p] == '=' && (segment.back() == '>' || segment.back() == '<'))
                    add(i, segment.substr(0, segment.size() - 1));
            }
            start = p + 1;
        }
        for (const auto& [name, entries] : byLength) {
            // Sorted shortest first, so no later name can fit either.
            if (name.size() > e.size()) break;
            if (mentionsname(std::string(name), formulas[i])) addAll(i, *entries);
        }
        // The same name can match through both maps or in several segments; sorting and unique
        // leave each index once.
        auto& m = mentions[i];
        std::sort(m.begin(), m.end());
        m.erase(std::unique(m.begin(), m.end()), m.end());
    }
    return mentions;
}

// Depth-first search without recursion. The cycle is returned closed on its first entry: for 0
// naming 1 and 1 naming 0 it is {0, 1, 0}. Empty when there is no cycle.
std::vector<std::uint32_t> firstCycle(const std::vector<std::vector<std::uint32_t>>& mentions) {
    const std::size_t n = mentions.size();
    std::vector<std::uint8_t> state(n, 0);  // 0 new, 1 on the path, 2 done
    for (std::size_t root = 0; root < n; ++root) {
        if (state[root] != 0) continue;
        std::vector<std::pair<std::uint32_t, std::size_t>> stack{{static_cast<std::uint32_t>(root), 0}};
        state[root] = 1;
        while (!stack.empty()) {
            // next is how far along node's mention list the search has got.
            auto& [node, next] = stack.back();
            if (next == mentions[node].size()) {
                state[node] = 2;
                stack.pop_back();
                continue;
            }
            const std::uint32_t j = mentions[node][next++];
            // An entry still on the path is met again, so the path from it to here is a cycle.
            if (state[j] == 1) {
                std::vector<std::uint32_t> cycle;
                for (std::size_t k = stack.size(); k-- > 0;) {
                    cycle.push_back(stack[k].first);
                    if (stack[k].first == j) break;
                }
                std::reverse(cycle.begin(), cycle.end());
                cycle.push_back(j);
                return cycle;
            }
            if (state[j] == 0) {
                state[j] = 1;
                stack.emplace_back(j, 0);
            }
        }
    }
    return {};
}

// Returns order, where order[k] is the entry at position k; pos is its inverse, kept in step on
// every swap.
std::vector<std::uint32_t> reorderByMentions(const std::vector<std::vector<std::uint32_t>>& mentions) {
    const std::size_t n = mentions.size();
    // Who mentions each entry: the pass at r only ever swaps in one of those.
    std::vector<std::vector<std::uint32_t>> mentionedBy(n);
    for (std::size_t i = 0; i < n; ++i)
        for (const std::uint32_t j : mentions[i]) mentionedBy[j].push_back(static_cast<std::uint32_t>(i));
    std::vector<std::uint32_t> order(n), pos(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = pos[i] = static_cast<std::uint32_t>(i);
    // Positions are filled from the back: r only settles once no earlier position from s on names
    // the entry at r.
    for (std::size_t r = n; r-- > 1;) {
        bool swapped = true;
        // Needs mentions without a cycle (firstCycle finds one): two entries naming each other
        // would be swapped back on every pass.
        while (swapped) {
            swapped = false;
            std::size_t s = 0;
            while (s < r) {
                // The next position from s on whose formula names the entry at r.
                std::size_t q = r;
                for (const std::uint32_t i : mentionedBy[order[r]])
                    if (pos[i] >= s && pos[i] < q) q = pos[i];
                if (q == r) break;
                // For 0 naming 2 in [0, 1, 2], r = 2 swaps 0 and 2, giving [2, 1, 0], so 2 is
                // evaluated before 0.
                std::swap(order[q], order[r]);
                pos[order[q]] = static_cast<std::uint32_t>(q);
                pos[order[r]] = static_cast<std::uint32_t>(r);
                swapped = true;
                // The search goes on after q, against the entry that was just swapped in at r.
                s = q + 1;
            }
        }
    }
    return order;
}

}  // namespace quelta::engine
