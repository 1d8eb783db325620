#pragma once
// Searching a text downwards, as the Find and Replace dialogs ask for it.
// Texts are UTF-16 code units, so positions are those of the editor.
#include <cstddef>
#include <string_view>

namespace quelta::editor {

struct SearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
};

// Letter case and word characters; the window passes Unicode-aware ones, the
// defaults know ASCII.
struct TextTraits {
    char16_t (*fold)(char16_t) = nullptr;  // case folding; nullptr: ASCII lower case
    bool (*isWordChar)(char16_t) = nullptr;  // nullptr: ASCII letters, digits, '_'
};

inline constexpr long kNotFound = -1;

// First match of `what` at or after `from`, or kNotFound. An empty `what`
// matches nothing. Whole words are bounded by non-word characters or the text's ends.
long findText(std::u16string_view text, std::u16string_view what, std::size_t from, SearchOptions options,
              TextTraits traits = {});

// Where a search starts: at the end of the selection when searching goes on
// from an earlier match or something is selected, otherwise at the top.
inline std::size_t searchStart(bool continueSearch, std::size_t selStart, std::size_t selLength) {
    return (continueSearch || selLength > 0) ? selStart + selLength : 0;
}

}  // namespace quelta::editor
