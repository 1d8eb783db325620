#pragma once
// The bytes the program holds from the heap, for tests that a reader keeps
// within a multiple of its file's size. Not known under a sanitizer, whose
// allocator the C library does not see.
#include <malloc.h>

#include <cstddef>
#include <optional>

namespace quelta::testing {

inline std::optional<std::size_t> heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return std::nullopt;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
    return std::nullopt;
#else
    return mallinfo2().uordblks;
#endif
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace quelta::testing
