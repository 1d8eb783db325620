#pragma once
// Small schemes built with the edit operations, as the mouse would build them.
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "scheme/scheme.h"

namespace quelta::scheme::test {

// Adds an element of `kind` at (x, y) with the variable name `var` (and the
// element name upper-cased), formula and value, as the dialogs would leave it.
inline std::int32_t add(Scheme& s, const char* kind, std::int32_t x, std::int32_t y, const std::string& var,
                        const std::string& equation = "0", const std::string& value = "0") {
    const std::int32_t i = s.InsertElement(kind, x, y);
    TElement& e = s.Elements[i];
    e.VarName = var;
    e.Name = var;
    for (char& c : e.Name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    e.Equation = equation;
    e.InitialValue = value;
    return i;
}

// A link from centre to centre, its nodes where the outlines cross.
inline bool link(Scheme& s, std::int32_t from, std::int32_t to, std::vector<std::string>* messages = nullptr) {
    std::vector<std::string> local;
    const TElement& a = s.Elements[from];
    const TElement& b = s.Elements[to];
    TConection c{a.CenterX, a.CenterY, 0, 0, 0, 0, from, to};
    s.FindCrossPoint(from, b.CenterX, b.CenterY, c.BeginX, c.BeginY);
    s.FindCrossPoint(to, a.CenterX, a.CenterY, c.EndX, c.EndY);
    return s.InsertConection(c, messages ? *messages : local);
}

// A temporary folder removed with the fixture.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("quelta-scheme-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

}  // namespace quelta::scheme::test
