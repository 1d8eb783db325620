#pragma once
// Plain numbers as bytes in host order, for statistics sent between processes
// of one kind of machine. Reads check the length first and never allocate.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace quelta::analysis::bytes {

template <typename T>
void put(std::string& out, T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    char raw[sizeof v];
    std::memcpy(raw, &v, sizeof v);
    out.append(raw, sizeof v);
}

template <typename T>
bool get(std::string_view& in, T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (in.size() < sizeof v) return false;
    std::memcpy(&v, in.data(), sizeof v);
    in.remove_prefix(sizeof v);
    return true;
}

// `n` items of `size` bytes each fit in what is left of `in`.
inline bool fits(const std::string_view& in, std::uint64_t n, std::uint64_t size) {
    return size != 0 && n <= in.size() / size;
}

}  // namespace quelta::analysis::bytes
