#pragma once
// A simulation scheme: elements joined by links (a link from A to B says that A
// influences B), its display switches and its single undo copy, with the named
// edit operations that keep the element numbers and cross-references in step.
// Plain C++: the scheme window owns one and drives it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/number_text.h"

namespace quelta::scheme {

// Kind tags held in `VarKind`; compared as exact texts.
inline constexpr const char* kStateKind = "state_";
inline constexpr const char* kVarKind = "var___";
inline constexpr const char* kConstKind = "const_";
inline constexpr const char* kListedKind = "listf_";

enum class ElementKind { State, Intermediate, Constant, Listed, Unknown };
ElementKind kindOf(const std::string& VarKind);

// Messages of the link rules and the file.
inline constexpr const char* kLinkAlreadyExists = "Link already exists!";
inline constexpr const char* kCannotInfluenceListed = "Can not influence a listed element";
inline constexpr const char* kCannotInfluenceConstant = "Can not influence a constant element";
inline constexpr const char* kCircularInfluence = "Circular influence!";
inline constexpr const char* kOpenError = "Error while opening file!";

// Coordinates add as 32-bit numbers that wrap round, so that a damaged file's
// far-off positions never overflow.
inline std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

struct SchemePoint {
    std::int32_t x = 0, y = 0;
    bool operator==(const SchemePoint&) const = default;
};

struct TElement {
    std::string Name;
    std::string VarName;
    std::string VarKind;
    std::string InitialValue;
    std::string Equation;
    std::int32_t CenterX = 0, CenterY = 0;
    std::int32_t nameDX = 0, nameDY = 0;
    std::vector<std::int32_t> InVar;   // elements that influence this one
    std::vector<std::int32_t> OutVar;  // elements this one influences
    std::string LFCalc;
    std::vector<double> LFtime, LFvalue;

    ElementKind kind() const { return kindOf(VarKind); }
    bool operator==(const TElement&) const = default;
};

struct TConection {
    std::int32_t FromCenterX = 0, FromCenterY = 0;
    std::int32_t BeginX = 0, BeginY = 0;
    std::int32_t EndX = 0, EndY = 0;
    std::int32_t FromE = 0, ToE = 0;
    bool operator==(const TConection&) const = default;
};

// Copies entries 0..last of `source` into `destination` (grown when shorter);
// every list is copied, never shared.
void ElementIO(const std::vector<TElement>& source, std::int32_t last, std::vector<TElement>& destination);
void ConectionIO(const std::vector<TConection>& source, std::int32_t last,
                 std::vector<TConection>& destination);

// The outcome of reading or writing a scheme file.
struct FileResult {
    bool ok = true;
    std::string message;  // the text to show when !ok
};

class Scheme {
public:
    // The scheme.
    std::vector<TElement> Elements;  // an element's index is its identity and order number
    std::vector<TConection> Conections;

    // Display switches and selection (stored in the file).
    bool tenbien = false;      // variable names shown instead of element names
    bool Sothutu = false;      // element numbers shown
    bool DiemNoiCuoi = false;  // end nodes shown
    std::int32_t CrD = 3;      // link node radius, 3 or 5
    std::int32_t Selected = -1;

    // Symbol half size and the drawing-surface growth (not stored).
    std::int32_t HalfX = 20, HalfY = 20;
    std::int32_t lastspinv = 0, lastspinh = 0;

    // File and check state.
    std::string PathName = "Noname";
    bool saved = false;
    bool Modified = false;
    bool SchemaGood = false;  // the last completeness check found nothing; structural edits clear it

    // The single undo copy.
    std::vector<TElement> UndoElements;
    std::vector<TConection> UndoConections;

    bool validElement(std::int32_t i) const { return i >= 0 && static_cast<std::size_t>(i) < Elements.size(); }
    bool validConection(std::int32_t k) const {
        return k >= 0 && static_cast<std::size_t>(k) < Conections.size();
    }

    // --- Structural edits -------------------------------------------------
    // Appends an element of `kind` centred at (x, y), named after the current
    // count, and selects it. Returns its index.
    std::int32_t InsertElement(const std::string& kind, std::int32_t x, std::int32_t y);
    // Adds a link unless the link rules refuse it; refusals append their
    // message. Returns true when the link stays.
    bool InsertConection(const TConection& link, std::vector<std::string>& messages);
    void deleteConection(std::int32_t k);
    void deleteElement(std::int32_t i);
    // Rebuilds every element's InVar and OutVar from the links, in link order.
    void rebuildInfluenceLists();

    // Moves an element and the link ends attached to it (not a structural edit).
    void moveElement(std::int32_t i, std::int32_t dx, std::int32_t dy);
    // Moves every element and link.
    void shiftAll(std::int32_t dx, std::int32_t dy);

    // --- Link rules: true (after appending the message) when refused ------
    bool AlreadyExist(std::int32_t from, std::int32_t to, std::vector<std::string>& messages) const;
    bool Circular(std::int32_t from, std::int32_t to, std::vector<std::string>& messages) const;

    // --- Completeness check: the result window's lines, in order; sets SchemaGood.
    std::vector<std::string> completenessCheck();

    // --- Undo -----------------------------------------------------------------
    void prepareUndo();
    void Undo();  // exchanges the scheme with the copy
    void NoUndo();
    bool undoEnabled() const { return undoEnabled_; }  // the Undo button's state

    // --- Hit tests: the lowest index hit, or -1 -------------------------------
    std::int32_t GetElementXY(std::int32_t x, std::int32_t y) const;
    std::int32_t GetElementName(std::int32_t x, std::int32_t y) const;
    std::int32_t GetCrossPointXY(std::int32_t x, std::int32_t y) const;
    std::int32_t GetCrossToPointXY(std::int32_t x, std::int32_t y) const;

    // Where the ray from element i's centre towards (xm, ym) leaves its outline.
    // Leaves (crx, cry) unchanged for an element of no known kind.
    void FindCrossPoint(std::int32_t i, std::int32_t xm, std::int32_t ym, std::int32_t& crx,
                        std::int32_t& cry) const;

    // TinhLFValue ("compute the listed value"): listed element `LFestt1` at a time, from its own points.
    double TinhLFValue(const std::string& LFCalc, std::int32_t LFestt1, double currTime) const;

    // --- File ---------------------------------------------------------------
    // Replaces the scheme by the file's content. On failure the scheme stays
    // as it was, with its own PathName, Modified, saved and undo copy.
    FileResult open(const std::string& path, engine::NumberFormat fmt);
    // Takes the content of a scheme read from `path` (readSchemeFile), as a
    // successful open does.
    void adopt(Scheme&& loaded, const std::string& path);
    // Writes the scheme (atomically); on success clears Modified and sets saved.
    FileResult save(const std::string& path, engine::NumberFormat fmt);

private:
    bool undoEnabled_ = false;
};

}  // namespace quelta::scheme
