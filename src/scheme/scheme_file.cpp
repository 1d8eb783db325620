#include "scheme/scheme_file.h"

#include <exception>
#include <optional>
#include <string_view>

#include "stream/file_io.h"
#include "stream/value_stream.h"

namespace quelta::scheme {

namespace {

// Keeps at most `n` characters (code points) of UTF-8 text.
std::string firstChars(const std::string& s, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (count++ == n) return s.substr(0, i);
    }
    return s;
}

// A stored initial value that is a number in the user's format; names such as
// "e5" and a lone separator stay texts (the number grammar would read them as 0).
std::optional<double> storedNumber(const std::string& text, engine::NumberFormat fmt) {
    const std::size_t e = text.find_first_of("eE");
    const std::string_view mantissa = std::string_view(text).substr(0, e);
    if (mantissa.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
    return engine::parseUserNumber(text, fmt);
}

std::int32_t sizeOf(std::size_t n) { return static_cast<std::int32_t>(n); }

// Smallest size of an encoded value: a tag and one payload byte.
constexpr std::uint64_t kMinValue = 2;

}  // namespace

std::vector<std::uint8_t> encodeScheme(const Scheme& s, engine::NumberFormat fmt) {
    stream::ValueWriter w;
    w.writeBoolean(s.tenbien);
    w.writeInteger(s.CrD);
    w.writeInteger(s.Selected);
    w.writeInteger(s.DiemNoiCuoi ? 1 : -1);
    w.writeInteger(s.Sothutu ? 1 : -1);
    w.writeInteger(sizeOf(s.Conections.size()));
    w.writeInteger(sizeOf(s.Elements.size()));
    for (const auto& e : s.Elements) {
        w.writeInteger(sizeOf(e.InVar.size()));
        w.writeInteger(sizeOf(e.OutVar.size()));
        w.writeString(e.InitialValue);
    }
    for (const auto& c : s.Conections)
        for (const std::int32_t v : {c.FromCenterX, c.FromCenterY, c.BeginX, c.BeginY, c.EndX, c.EndY, c.FromE, c.ToE})
            w.writeInteger(v);
    for (const auto& e : s.Elements) {
        w.writeString(e.Name);
        w.writeString(e.VarName);
        w.writeString(e.VarKind);
        w.writeString(e.Equation);
        w.writeInteger(e.CenterX);
        w.writeInteger(e.CenterY);
        w.writeInteger(e.nameDX);
        w.writeInteger(e.nameDY);
        for (const std::int32_t v : e.InVar) w.writeInteger(v);
        for (const std::int32_t v : e.OutVar) w.writeInteger(v);
        if (e.VarKind != kListedKind) continue;
        w.writeString(e.LFCalc);
        const std::size_t n = std::min(e.LFtime.size(), e.LFvalue.size());
        w.writeInteger(sizeOf(n));
        for (std::size_t k = 0; k < n; ++k) {
            w.writeString(engine::formatValue(e.LFtime[k], fmt));
            w.writeString(engine::formatValue(e.LFvalue[k], fmt));
        }
    }
    return w.take();
}

bool decodeScheme(const std::vector<std::uint8_t>& bytes, Scheme& s, engine::NumberFormat fmt) {
    stream::ValueReader r(bytes);
    // Counts are checked against the bytes left before anything is sized by
    // them, so a damaged count cannot ask for more memory than the file could fill.
    auto fits = [&](std::uint64_t values) { return values <= r.remaining() / kMinValue; };
    try {
        s.tenbien = r.readBoolean();
        s.CrD = r.readInteger();
        s.Selected = r.readInteger();
        s.DiemNoiCuoi = r.readInteger() == 1;
        s.Sothutu = r.readInteger() == 1;
        const std::int32_t NC = r.readInteger();
        const std::int32_t NE = r.readInteger();
        // Each element takes at least three values, each link eight.
        if (NC < 0 || NE < 0 || !fits(std::uint64_t(NE) * 3 + std::uint64_t(NC) * 8)) return false;
        s.Conections.assign(std::size_t(NC), TConection{});
        s.Elements.assign(std::size_t(NE), TElement{});

        std::uint64_t listEntries = 0;
        for (auto& e : s.Elements) {
            const std::int32_t nIn = r.readInteger();
            const std::int32_t nOut = r.readInteger();
            listEntries += std::uint64_t(nIn < 0 ? 0 : nIn) + std::uint64_t(nOut < 0 ? 0 : nOut);
            if (nIn < 0 || nOut < 0 || listEntries > bytes.size() / kMinValue) return false;
            e.InVar.assign(std::size_t(nIn), 0);
            e.OutVar.assign(std::size_t(nOut), 0);
            const std::string text = r.readString();
            const auto v = storedNumber(text, fmt);
            e.InitialValue = v ? engine::formatTime(*v, fmt) : text;
        }
        for (auto& c : s.Conections)
            for (std::int32_t* f : {&c.FromCenterX, &c.FromCenterY, &c.BeginX, &c.BeginY, &c.EndX, &c.EndY, &c.FromE, &c.ToE})
                *f = r.readInteger();
        for (auto& e : s.Elements) {
            e.Name = r.readString();
            e.VarName = r.readString();
            e.VarKind = firstChars(r.readString(), 7);
            e.Equation = r.readString();
            e.CenterX = r.readInteger();
            e.CenterY = r.readInteger();
            e.nameDX = r.readInteger();
            e.nameDY = r.readInteger();
            for (auto& v : e.InVar) v = r.readInteger();
            for (auto& v : e.OutVar) v = r.readInteger();
            if (e.VarKind != kListedKind) continue;
            e.LFCalc = r.readString();
            const std::int32_t n = r.readInteger();
            if (n < 0 || !fits(std::uint64_t(n) * 2)) return false;
            e.LFtime.assign(std::size_t(n), 0);
            e.LFvalue.assign(std::size_t(n), 0);
            for (std::int32_t k = 0; k < n; ++k) {
                const auto t = engine::parseUserNumber(r.readString(), fmt);
                if (!t) return false;
                e.LFtime[k] = *t;
                const auto v = engine::parseUserNumber(r.readString(), fmt);
                if (!v) return false;
                e.LFvalue[k] = *v;
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    // Links and lists name elements by index; one that names no element would
    // be followed later by every edit and drawing.
    for (const auto& c : s.Conections)
        if (!s.validElement(c.FromE) || !s.validElement(c.ToE)) return false;
    for (const auto& e : s.Elements)
        for (const auto* list : {&e.InVar, &e.OutVar})
            for (const std::int32_t v : *list)
                if (!s.validElement(v)) return false;
    return true;
}

std::string cannotCreateMessage(const std::string& path) { return "Cannot create file \"" + path + "\"."; }

FileResult Scheme::open(const std::string& path, engine::NumberFormat fmt) {
    PathName = path;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = stream::readFileBytes(path);
    } catch (const std::exception&) {
        return {false, kOpenError};
    }
    if (!decodeScheme(bytes, *this, fmt)) return {false, kOpenError};
    Modified = false;
    saved = true;
    SchemaGood = false;
    NoUndo();
    return {};
}

FileResult Scheme::save(const std::string& path, engine::NumberFormat fmt) {
    try {
        stream::writeFileAtomic(path, encodeScheme(*this, fmt));
    } catch (const std::exception&) {
        return {false, cannotCreateMessage(path)};
    }
    Modified = false;
    saved = true;
    return {};
}

}  // namespace quelta::scheme
