#pragma once

// Fixtures of the font-resource tests: font dictionaries made by the
// engine's writers over the Debian fonts, saved pages and the oracles'
// reports of them.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GRect.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/objects/GFFileManager.h"
#include "fonts/objects/GFFont.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOPage.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/fontresources/GOFontDictBuilder.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/objects/GAString.h"
#include "support/FileTestSupport.h"
#include "support/FontTestSupport.h"
#include "support/PdfDocumentTestSupport.h"
#include "support/ToolTestSupport.h"

namespace fontrestest {

// Makes the installed fonts those of one folder alone while it lives: a
// manager of its own pushed over the installed fonts' one and popped again,
// so that later tests of the process find the installed fonts (the PDF
// library may stay started between tests, as the fuzz replays leave it).
// Once the library has stopped, nothing is left to pop.
class InstalledFontsScope {
public:
    InstalledFontsScope() = default;
    InstalledFontsScope(const InstalledFontsScope&) = delete;
    InstalledFontsScope& operator=(const InstalledFontsScope&) = delete;
    ~InstalledFontsScope() { Pop(); }

    // The folder's fonts instead of the installed ones (or those of an
    // earlier call), found afresh.
    void Only(const std::string& folder) {
        Pop();
        GArray<GPathName> folders;
        folders.Append(filetest::P(folder));
        GOFontFileManager::Get()->PushFileManager(std::make_unique<GFFileManager>(folders), true);
        pushed = true;
    }

private:
    void Pop() {
        if (pushed && GOFontFileManager::Exists()) GOFontFileManager::Get()->PopFileManager();
        pushed = false;
    }
    bool pushed = false;
};

inline const std::string kNimbusT1 = fonttest::kUrwType1 + "NimbusSans-Regular.t1";
inline const std::string kNimbusOtf = fonttest::kUrwOpenType + "NimbusSans-Regular.otf";

inline std::string S(const GBuffer& b) { return std::string(b.GetData(), size_t(b.GetLength())); }
inline std::string U(const GString& text) { return S(text.ToBuffer(GEncoding::GetUTF8())); }
// Bytes as upper-case hexadecimal digits, for a content stream's <...>.
inline std::string Hex(const GBuffer& bytes) {
    std::string out;
    char two[3];
    for (int32_t i = 0; i < bytes.GetLength(); ++i) {
        std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(bytes.GetData()[i]));
        out += two;
    }
    return out;
}

inline GAName Name(const GADoc& doc, const std::string& text) {
    return GAName(doc, GBuffer(text.c_str()), kGADirect);
}
inline GANumber Number(const GADoc& doc, double value) { return GANumber(doc, kGADirect, value); }

// A font dictionary of a Subtype and BaseFont, without program; with
// encoding, its Encoding name.
inline GADict FontDict(const GADoc& doc, const char* subtype, const char* baseFont,
                       const char* encoding = nullptr) {
    GADict dict(doc, kGAIndirect);
    dict.Put(GName("Type"), Name(doc, "Font"));
    dict.Put(GName("Subtype"), Name(doc, subtype));
    dict.Put(GName("BaseFont"), Name(doc, baseFont));
    if (encoding != nullptr) dict.Put(GName("Encoding"), Name(doc, encoding));
    return dict;
}

inline GRef<GFEncodingSimple> WinAnsi(const GFFont& font) {
    GRef<GFEncodingSimple> e(new GFEncodingSimple);
    e->SetBaseEncodingName(GBuffer("WinAnsiEncoding"));
    e->SetFont(font);
    return e;
}

// A simple font dictionary of the program (mode as the descriptor writers
// take it), named by its PostScript name.
inline GADict SimpleFontDict(const GADoc& doc, const GFFont& font, int32_t mode) {
    GRef<GFEncodingSimple> encoding = WinAnsi(font);
    return GOFontDictBuilder::CreateSimpleFontDict(font.GetPostScriptName(), *encoding, mode, doc);
}

// An object as text, dictionaries with sorted keys, streams by their
// dictionary and decoded bytes: equal texts are equal objects.
inline std::string Describe(const GAObject& object, int depth = 0) {
    if (depth > 8) return "...";
    switch (object.GetType()) {
        case kGANumberType: {
            std::ostringstream out;
            out << GANumber(object).GetValue();
            return out.str();
        }
        case kGANameType:
            return "/" + S(GAName(object).GetBytes());
        case kGAStringType:
            return "(" + S(GAString(object).GetBytes()) + ")";
        case kGAArrayType: {
            const GAArray array(object);
            std::string out = "[";
            for (int32_t i = 0; i < array.GetCount(); ++i) out += Describe(array.Get(i), depth + 1) + " ";
            return out + "]";
        }
        case kGADictType: {
            std::map<std::string, std::string> entries;
            GADictIterator it{GADict(object)};
            GName key;
            GAObject value;
            while (it.Next(key, value)) entries[S(key.GetText())] = Describe(value, depth + 1);
            std::string out = "<<";
            for (const auto& [k, v] : entries) out += "/" + k + " " + v + " ";
            return out + ">>";
        }
        case kGAStreamType: {
            const GAStream stream(object);
            return "stream" + Describe(stream.GetDict(), depth + 1);
        }
        default:
            return "null";
    }
}

// One row of pdffonts: the name, type, emb, sub and uni columns.
struct FontRow {
    std::string name, type, emb, sub, uni;
};

// The rows pdffonts reports for a file; empty when it fails.
inline std::vector<FontRow> Pdffonts(const std::string& path) {
    std::vector<FontRow> rows;
    std::string out;
    if (!tooltest::RunTool("pdffonts '" + path + "' 2>&1", out)) return rows;
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        std::string word;
        while (fields >> word) words.push_back(word);
        // name type... encoding emb sub uni object generation
        if (words.size() < 7) continue;
        FontRow row;
        row.name = words[0];
        row.uni = words[words.size() - 3];
        row.sub = words[words.size() - 4];
        row.emb = words[words.size() - 5];
        // The type is the words between the name and the encoding.
        for (size_t i = 1; i + 6 < words.size(); ++i) row.type += (row.type.empty() ? "" : " ") + words[i];
        rows.push_back(row);
    }
    return rows;
}

// A page of doc showing each (font resource name, text) line, saved to
// path.
inline void SavePage(GODocument& document, const std::vector<std::pair<std::string, GADict>>& fonts,
                     const std::vector<std::pair<std::string, std::string>>& lines, const std::string& path) {
    GADoc doc = document.GetGADoc();
    if (document.GetPageCount() == 0) document.InsertNewPage(0, GRect{0, 0, 612, 792});
    GRef<GOPage> page = document.GetPage(0);
    GADict pageDict = page->GetDict();
    GADict resources(doc, kGADirect);
    GADict fontRes(doc, kGADirect);
    for (const auto& [key, dict] : fonts) fontRes.Put(GName(key.c_str()), dict);
    resources.Put(GName("Font"), fontRes);
    pageDict.Put(GName("Resources"), resources);
    std::string content;
    int y = 740;
    for (const auto& [key, text] : lines) {
        content += "BT /" + key + " 16 Tf 40 " + std::to_string(y) + " Td (" + text + ") Tj ET\n";
        y -= 30;
    }
    const GAStream stream(doc, GADict(doc, kGADirect), GBuffer(content.c_str()), GArray<GAFilter>(), false);
    pageDict.Put(GName("Contents"), stream);
    document.Save(GADocSaveParams(0, filetest::P(path), 0, 0));
}

}  // namespace fontrestest
