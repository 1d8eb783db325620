/*
 * Turns a checked scheme into the lines of a text model and writes them to disk. exportLines
 * builds the lines and calls listedExpression for listed elements. exportModel refuses an
 * unchecked scheme, derives the target name with exportFileName, encodes the lines through the
 * engine and hands them to an atomic file write. Any failure becomes the message of the returned
 * ExportResult.
 */
#include "scheme/model_export.h"

#include <algorithm>

#include "engine/engine.h"
#include "scheme/scheme_file.h"
#include "stream/file_io.h"

namespace quelta::scheme {

std::string listedExpression(const TElement& e, engine::NumberFormat fmt) {
    std::string text = "/" + e.LFCalc;
    // Times and values are paired by position, and only the pairs present in both lists are
    // written: three times with two values give two "/time=value" parts.
    const std::size_t n = std::min(e.LFtime.size(), e.LFvalue.size());
    for (std::size_t k = 0; k < n; ++k)
        text += "/" + engine::formatGeneral(e.LFtime[k], 15, 0, fmt) + "=" +
                engine::formatGeneral(e.LFvalue[k], 15, 0, fmt);
    return text;
}

std::vector<std::string> exportLines(const Scheme& s, const std::string& start, const std::string& end,
                                     const std::string& step, engine::NumberFormat fmt) {
    std::vector<std::string> lines{"[*]STARTTIME=" + start, "[*]ENDTIME=" + end, "[*]TIMESTEP=" + step};
    // Each call walks all elements once, so the lines stay grouped by kind and, inside a group, in
    // element order.
    auto group = [&](const char* header, ElementKind kind) {
        lines.emplace_back(header);
        for (const TElement& e : s.Elements) {
            if (e.kind() != kind) continue;
            switch (kind) {
                case ElementKind::Constant: lines.push_back("[*]" + e.VarName + "=" + e.InitialValue); break;
                case ElementKind::Listed: lines.push_back("[*]" + e.VarName + "=" + listedExpression(e, fmt)); break;
                case ElementKind::Intermediate: lines.push_back("[*]" + e.VarName + "=" + e.Equation); break;
                case ElementKind::State:
                    lines.push_back("[*]" + e.VarName + "=" + e.InitialValue);
                    lines.push_back("[**]ChangeRateOf_" + e.VarName + "=" + e.Equation);
                    break;
                case ElementKind::Unknown: break;
            }
        }
    };
    group("CONSTANT_ELEMENTS", ElementKind::Constant);
    group("LISTED_ELEMENTS", ElementKind::Listed);
    group("INTERMEDIATE_ELEMENTS", ElementKind::Intermediate);
    group("STATE_ELEMENTS", ElementKind::State);
    return lines;
}

std::string exportFileName(const std::string& chosen) {
    const std::size_t slash = chosen.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = chosen.find_last_of('.');
    // A dot before the last separator belongs to a folder name: "a.b/model" becomes
    // "a.b/model.ptm", and "a.b/model.txt" also becomes "a.b/model.ptm".
    if (dot == std::string::npos || dot < nameStart) return chosen + ".ptm";
    return chosen.substr(0, dot) + ".ptm";
}

ExportResult exportModel(const Scheme& s, const std::string& chosen, const std::string& start,
                         const std::string& end, const std::string& step, engine::NumberFormat fmt) {
    ExportResult r;
    if (!s.SchemaGood) {
        r.message = kSchemeNotCompleted;
        return r;
    }
    r.path = exportFileName(chosen);
    try {
        stream::writeFileAtomic(r.path, engine::encodeModelFile(exportLines(s, start, end, step, fmt)));
    } catch (const stream::WriteRefused& e) {
        // A refusal from the writer carries its own text; any other failure is reported as being
        // unable to create the path.
        r.message = e.what();
        return r;
    } catch (const std::exception&) {
        r.message = cannotCreateMessage(r.path);
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace quelta::scheme
