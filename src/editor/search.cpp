/*
 * Finds text by a brute-force scan downwards. Each position from `from` on is compared unit by
 * unit, with both sides folded when case is ignored. A full match is then tested at its two edges
 * when whole words are asked for.
 */
#include "editor/search.h"

namespace quelta::editor {

namespace {

char16_t asciiFold(char16_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c - 'A' + 'a') : c; }

bool asciiWordChar(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

long findText(std::u16string_view text, std::u16string_view what, std::size_t from, SearchOptions options,
              TextTraits traits) {
    // Also rejects a start past the end and a `what` longer than what is left, so `last` cannot
    // underflow. For example, a text of 5 with `what` of 3 from 3 gives not found.
    if (what.empty() || from > text.size() || what.size() > text.size() - from) return kNotFound;
    auto fold = traits.fold ? traits.fold : asciiFold;
    auto isWord = traits.isWordChar ? traits.isWordChar : asciiWordChar;
    const std::size_t last = text.size() - what.size();
    for (std::size_t p = from; p <= last; ++p) {
        std::size_t i = 0;
        if (options.matchCase) {
            while (i < what.size() && text[p + i] == what[i]) ++i;
        } else {
            while (i < what.size() && fold(text[p + i]) == fold(what[i])) ++i;
        }
        if (i != what.size()) continue;
        if (options.wholeWord) {
            // Only the units just outside the match are tested, so with whole words "cat" skips
            // "concat" but finds "cat" in "a cat.".
            const bool leftOk = p == 0 || !isWord(text[p - 1]);
            const std::size_t end = p + what.size();
            const bool rightOk = end == text.size() || !isWord(text[end]);
            if (!leftOk || !rightOk) continue;
        }
        return static_cast<long>(p);
    }
    return kNotFound;
}

}  // namespace quelta::editor
