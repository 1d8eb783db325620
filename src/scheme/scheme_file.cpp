/*
 * Writes a scheme to the tagged value stream and reads it back. encodeScheme emits the values in
 * exactly the order walkScheme reads them. decodeScheme runs walkScheme twice: a checking pass
 * that keeps nothing and a filling pass that runs only when the first succeeds. readSchemeFile
 * adds reading the file's bytes. Scheme::open decodes into a fresh Scheme and adopts it only on
 * success, while save clears Modified only after the write went through.
 */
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
    // Bytes of the form 10xxxxxx continue a code point and are not counted. The text is cut just
    // before the lead byte of code point n+1: with n = 7, "StateVarX" becomes "StateVa", and with
    // n = 0 any non-empty text becomes "".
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
    // The mantissa is everything before the first e or E, or the whole text when there is none.
    // "e5" has an empty mantissa and "." has no digit, so both return nullopt, while "1.5e3" goes
    // on to the parser.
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
    // Both switches are stored as 1 or -1; the reader takes only 1 as true, so any other stored
    // value reads as false.
    w.writeInteger(s.DiemNoiCuoi ? 1 : -1);
    w.writeInteger(s.Sothutu ? 1 : -1);
    // The link count comes before the element count, the order in which walkScheme reads NC and
    // NE.
    w.writeInteger(sizeOf(s.Conections.size()));
    w.writeInteger(sizeOf(s.Elements.size()));
    // This first block gives each element's list lengths ahead of the links, so the reader can
    // size and check the lists before it reaches them.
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
        // Only elements whose kind equals kListedKind carry a calculation text and points; the
        // reader tests the same kind after cutting it to 7 code points.
        if (e.VarKind != kListedKind) continue;
        w.writeString(e.LFCalc);
        // Only complete pairs are written: with 3 times and 2 values, 2 points are stored and the
        // extra time is dropped.
        const std::size_t n = std::min(e.LFtime.size(), e.LFvalue.size());
        w.writeInteger(sizeOf(n));
        for (std::size_t k = 0; k < n; ++k) {
            w.writeString(engine::formatValue(e.LFtime[k], fmt));
            w.writeString(engine::formatValue(e.LFvalue[k], fmt));
        }
    }
    return w.take();
}

namespace {

// One pass over a scheme file. The first pass (Fill false) only checks and
// keeps nothing, so that a count claiming millions of elements in a damaged
// file sizes nothing; the second fills `s` from a file already known to hold
// every value its counts claim.
template <bool Fill>
bool walkScheme(const std::vector<std::uint8_t>& bytes, Scheme& s, engine::NumberFormat fmt,
                const SchemeProgress& progress, double progressFrom) {
    stream::ValueReader r(bytes);
    // Counts are checked against the bytes left before anything is sized by
    // them, so a damaged count cannot ask for more memory than the file could fill.
    auto fits = [&](std::uint64_t values) { return values <= r.remaining() / kMinValue; };
    std::size_t sinceReport = 0;
    // The callback fires once every 4096 steps. The position is mapped onto half the range, so the
    // checking pass reports 0 to 0.5 and the filling pass 0.5 to 1.
    auto report = [&] {
        if (!progress || ++sinceReport < 4096) return;
        sinceReport = 0;
        progress(progressFrom + 0.5 * static_cast<double>(r.position()) / static_cast<double>(bytes.size()));
    };
    try {
        const bool tenbien = r.readBoolean();
        const std::int32_t CrD = r.readInteger();
        const std::int32_t Selected = r.readInteger();
        const bool DiemNoiCuoi = r.readInteger() == 1;
        const bool Sothutu = r.readInteger() == 1;
        const std::int32_t NC = r.readInteger();
        const std::int32_t NE = r.readInteger();
        // Each element takes at least three values, each link eight.
        if (NC < 0 || NE < 0 || !fits(std::uint64_t(NE) * 3 + std::uint64_t(NC) * 8)) return false;
        auto valid = [NE](std::int32_t i) { return i >= 0 && i < NE; };
        if constexpr (Fill) {
            s.tenbien = tenbien;
            s.CrD = CrD;
            s.Selected = Selected;
            s.DiemNoiCuoi = DiemNoiCuoi;
            s.Sothutu = Sothutu;
            // Sizing by the counts is safe here, because the checking pass has already shown the
            // file holds them.
            s.Conections.assign(std::size_t(NC), TConection{});
            s.Elements.assign(std::size_t(NE), TElement{});
        }

        std::uint64_t listEntries = 0;
        for (std::int32_t i = 0; i < NE; ++i) {
            const std::int32_t nIn = r.readInteger();
            const std::int32_t nOut = r.readInteger();
            // Negative lengths are added as 0 so the sum cannot wrap, then rejected. The total
            // over all elements is bounded by the whole file's size.
            listEntries += std::uint64_t(nIn < 0 ? 0 : nIn) + std::uint64_t(nOut < 0 ? 0 : nOut);
            if (nIn < 0 || nOut < 0 || listEntries > bytes.size() / kMinValue) return false;
            // The text is read in both passes to keep the reader in step, but it is converted only
            // when filling.
            [[maybe_unused]] const std::string text = r.readString();
            if constexpr (Fill) {
                TElement& e = s.Elements[std::size_t(i)];
                e.InVar.assign(std::size_t(nIn), 0);
                e.OutVar.assign(std::size_t(nOut), 0);
                const auto v = storedNumber(text, fmt);
                // An initial value that reads as a number is rewritten through formatTime in the
                // user's format; any other text is kept as it is.
                e.InitialValue = v ? engine::formatTime(*v, fmt) : text;
            }
            report();
        }
        for (std::int32_t k = 0; k < NC; ++k) {
            TConection c;
            for (std::int32_t* f :
                 {&c.FromCenterX, &c.FromCenterY, &c.BeginX, &c.BeginY, &c.EndX, &c.EndY, &c.FromE, &c.ToE})
                *f = r.readInteger();
            // A link naming no element would be followed later by every edit and drawing.
            if (!valid(c.FromE) || !valid(c.ToE)) return false;
            if constexpr (Fill) s.Conections[std::size_t(k)] = c;
            report();
        }
        // The check takes each element's list lengths from the first block
        // again, through a second reader that walks it alongside.
        stream::ValueReader lists(bytes);
        if constexpr (!Fill) {
            lists.readBoolean();
            for (int k = 0; k < 6; ++k) lists.readInteger();
        }
        TElement scratch;
        for (std::int32_t i = 0; i < NE; ++i) {
            // The checking pass reuses one scratch element. Its lists are resized from the first
            // block so that the index loop below reads the right number of values; these lengths
            // were already bounded by the check against the file size.
            TElement& e = Fill ? s.Elements[std::size_t(i)] : scratch;
            if constexpr (!Fill) {
                e.InVar.assign(std::size_t(lists.readInteger()), 0);
                e.OutVar.assign(std::size_t(lists.readInteger()), 0);
                lists.readString();
            }
            e.Name = r.readString();
            e.VarName = r.readString();
            e.VarKind = firstChars(r.readString(), 7);
            e.Equation = r.readString();
            e.CenterX = r.readInteger();
            e.CenterY = r.readInteger();
            e.nameDX = r.readInteger();
            e.nameDY = r.readInteger();
            // Each index read overwrites a placeholder and must name an element between 0 and
            // NE-1.
            for (auto* list : {&e.InVar, &e.OutVar})
                for (auto& v : *list)
                    if (!valid(v = r.readInteger())) return false;
            report();
            if (e.VarKind != kListedKind) continue;
            e.LFCalc = r.readString();
            const std::int32_t n = r.readInteger();
            // Each point is two texts, a time and a value.
            if (n < 0 || !fits(std::uint64_t(n) * 2)) return false;
            if constexpr (Fill) {
                e.LFtime.assign(std::size_t(n), 0);
                e.LFvalue.assign(std::size_t(n), 0);
            }
            for (std::int32_t k = 0; k < n; ++k) {
                const auto t = engine::parseUserNumber(r.readString(), fmt);
                if (!t) return false;
                const auto v = engine::parseUserNumber(r.readString(), fmt);
                if (!v) return false;
                if constexpr (Fill) {
                    e.LFtime[std::size_t(k)] = *t;
                    e.LFvalue[std::size_t(k)] = *v;
                }
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace

bool decodeScheme(const std::vector<std::uint8_t>& bytes, Scheme& s, engine::NumberFormat fmt,
                  const SchemeProgress& progress) {
    if (!walkScheme<false>(bytes, s, fmt, progress, 0.0)) return false;
    // The result is ignored because the checking pass has already walked the same bytes; when that
    // pass fails, `s` is never touched.
    walkScheme<true>(bytes, s, fmt, progress, 0.5);
    return true;
}

FileResult readSchemeFile(const std::string& path, Scheme& into, engine::NumberFormat fmt,
                          const SchemeProgress& progress) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = stream::readFileBytes(path);
    } catch (const std::exception&) {
        return {false, kOpenError};
    }
    if (!decodeScheme(bytes, into, fmt, progress)) return {false, kOpenError};
    return {};
}

std::string cannotCreateMessage(const std::string& path) { return "Cannot create file \"" + path + "\"."; }

FileResult Scheme::open(const std::string& path, engine::NumberFormat fmt) {
    // A damaged file leaves this scheme unchanged, because only a successful read is adopted.
    Scheme loaded;
    const FileResult r = readSchemeFile(path, loaded, fmt);
    if (r.ok) adopt(std::move(loaded), path);
    return r;
}

// SchemaGood is cleared, so RunScheme refuses to run a freshly opened scheme until it is marked
// good again.
void Scheme::adopt(Scheme&& loaded, const std::string& path) {
    tenbien = loaded.tenbien;
    CrD = loaded.CrD;
    Selected = loaded.Selected;
    DiemNoiCuoi = loaded.DiemNoiCuoi;
    Sothutu = loaded.Sothutu;
    Elements = std::move(loaded.Elements);
    Conections = std::move(loaded.Conections);
    PathName = path;
    Modified = false;
    saved = true;
    SchemaGood = false;
    NoUndo();
}

FileResult Scheme::save(const std::string& path, engine::NumberFormat fmt) {
    try {
        stream::writeFileAtomic(path, encodeScheme(*this, fmt));
    } catch (const stream::WriteRefused& e) {
        return {false, e.what()};
    } catch (const std::exception&) {
        return {false, cannotCreateMessage(path)};
    }
    Modified = false;
    saved = true;
    return {};
}

}  // namespace quelta::scheme
