/*
 * Keeps the program's child-window kinds in registration order. Every lookup, whether by kind
 * word, file extension or role, scans that order and returns the first match. The shared file-type
 * list is rebuilt on each call from the main window's extra entries plus every kind's filters,
 * stably sorted by type, so filters() and filterIndex() agree on positions.
 */
#include "platform/window_kind.h"

#include <algorithm>

namespace quelta::platform {

ChildWindowRegistry::ChildWindowRegistry(std::initializer_list<ChildWindowKind> kinds) {
    // Each kind goes through add, so a word repeated in the list keeps the later entry at the
    // earlier one's position.
    for (const auto& k : kinds) add(k);
}

void ChildWindowRegistry::add(ChildWindowKind kind) {
    for (auto& k : kinds_) {
        if (k.kind == kind.kind) {
            // Replacing in place keeps the kind's position, which decides the order of every
            // lookup below.
            k = std::move(kind);
            return;
        }
    }
    kinds_.push_back(std::move(kind));
}

const ChildWindowKind* ChildWindowRegistry::byKind(const QString& kind) const {
    for (const auto& k : kinds_)
        if (k.kind == kind) return &k;
    return nullptr;
}

// Extensions are compared exactly, letter case included.
const ChildWindowKind* ChildWindowRegistry::forOpenExtension(const QString& ext) const {
    for (const auto& k : kinds_)
        if (k.openExtensions.contains(ext)) return &k;
    return nullptr;
}

const ChildWindowKind* ChildWindowRegistry::forCommandLineExtension(const QString& ext) const {
    for (const auto& k : kinds_)
        if (k.commandLineExtensions.contains(ext)) return &k;
    return nullptr;
}

// If several kinds set takeRunResults, only the first registered is used; showingModelMistakes
// behaves the same way.
const ChildWindowKind* ChildWindowRegistry::takingRunResults() const {
    for (const auto& k : kinds_)
        if (k.takeRunResults) return &k;
    return nullptr;
}

const ChildWindowKind* ChildWindowRegistry::showingModelMistakes() const {
    for (const auto& k : kinds_)
        if (k.showsModelMistakes) return &k;
    return nullptr;
}

std::vector<FileFilter> ChildWindowRegistry::allFilters(const std::vector<FileFilter>& extra) const {
    std::vector<FileFilter> all = extra;
    for (const auto& k : kinds_) all.insert(all.end(), k.filters.begin(), k.filters.end());
    // The sort is stable, so entries of equal type keep their order: extras first, then kinds in
    // registration order.
    std::stable_sort(all.begin(), all.end(), [](const FileFilter& a, const FileFilter& b) { return a.type < b.type; });
    return all;
}

QStringList ChildWindowRegistry::filters(const std::vector<FileFilter>& extra, bool forSave) const {
    QStringList list;
    // The save text is used only with forSave and only when it is not empty.
    for (const FileFilter& f : allFilters(extra)) list << (forSave && !f.saveText.isEmpty() ? f.saveText : f.text);
    return list;
}

int ChildWindowRegistry::filterIndex(const std::vector<FileFilter>& extra, int type) const {
    const std::vector<FileFilter> all = allFilters(extra);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].type == type) return static_cast<int>(i) + 1;
    // With three entries and no match the result is 3, the last entry; with an empty list it is 0.
    return static_cast<int>(all.size());
}

}  // namespace quelta::platform
