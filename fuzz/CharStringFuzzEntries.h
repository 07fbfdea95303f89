#pragma once

// Bare CFF programs built around charstrings, and the bodies of the fuzz
// targets over the charstring interpreter, shared with the tests that
// replay their seeds and build their own fonts.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GException.h"
#include "fonts/cff/GFCFFCharStringProcessor.h"
#include "fonts/cff/GFCFFCharStringToType2.h"
#include "fonts/cff/GFCFFCharStringTracker.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFReader.h"
#include "fonts/encodings/GFReport.h"

namespace vandrelfuzz {

// What a built font holds. Without font dicts the top DICT's Private holds
// the local subroutines; with them the font is CID-keyed (ROS, FDArray,
// FDSelect) and each font dict has a Private with its own subroutines.
struct CharStringFont {
    std::vector<std::string> glyphs;
    std::vector<std::string> globalSubrs;
    std::vector<std::string> localSubrs;
    int charStringType = 2;
    std::vector<std::vector<std::string>> fontDictSubrs;
    // Font DICTs without operators after those of fontDictSubrs.
    int32_t emptyFontDicts = 0;
    // FDSelect bytes (format byte first); empty for none.
    std::string fdSelect;
    // Charset bytes (format byte first); empty for the predefined ISOAdobe.
    std::string charset;
    // Custom strings, SID 391 on.
    std::vector<std::string> strings;
    // Extra top DICT bytes (operands and operator), written first.
    std::string topExtra;
};

inline std::string CharStringBe(uint32_t v, int n) {
    std::string s;
    for (int i = n - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
    return s;
}

// An INDEX with offSize 4 (0, 0 for none).
inline std::string CharStringIndex(const std::vector<std::string>& items) {
    if (items.empty()) return std::string("\0\0", 2);
    std::string s = CharStringBe(static_cast<uint32_t>(items.size()), 2) + '\x04';
    uint32_t offset = 1;
    s += CharStringBe(offset, 4);
    for (const std::string& item : items) s += CharStringBe(offset += static_cast<uint32_t>(item.size()), 4);
    for (const std::string& item : items) s += item;
    return s;
}

// A DICT integer of five bytes, so that sizes do not depend on values.
inline std::string CharStringI5(int32_t v) { return "\x1d" + CharStringBe(static_cast<uint32_t>(v), 4); }

inline std::string BuildCharStringFont(const CharStringFont& f) {
    const bool cid = !f.fontDictSubrs.empty();
    const std::string header("\x01\x00\x04\x04", 4);
    const std::string names = CharStringIndex({"F"});
    // The top DICT's size is fixed by its operators; its offsets come later.
    auto top = [&](uint32_t charStrings, uint32_t charset, uint32_t fdSelect, uint32_t fdArray,
                   uint32_t privateSize, uint32_t privateAt) {
        std::string d;
        if (cid) d += CharStringI5(391) + CharStringI5(392) + CharStringI5(0) + "\x0c\x1e";
        d += f.topExtra;
        if (f.charStringType != 2) d += CharStringI5(f.charStringType) + "\x0c\x06";
        d += CharStringI5(static_cast<int32_t>(charStrings)) + "\x11";
        if (!f.charset.empty()) d += CharStringI5(static_cast<int32_t>(charset)) + "\x0f";
        if (cid) {
            d += CharStringI5(static_cast<int32_t>(fdSelect)) + "\x0c\x25";
            d += CharStringI5(static_cast<int32_t>(fdArray)) + "\x0c\x24";
        } else {
            d += CharStringI5(static_cast<int32_t>(privateSize)) +
                 CharStringI5(static_cast<int32_t>(privateAt)) + "\x12";
        }
        return d;
    };
    std::vector<std::string> strings = f.strings;
    if (cid) {
        if (strings.empty()) strings.push_back("Adobe");
        if (strings.size() < 2) strings.push_back("Identity");
    }
    const std::string fixed = header + names + CharStringIndex({top(0, 0, 0, 0, 0, 0)}) +
                              CharStringIndex(strings) + CharStringIndex(f.globalSubrs);
    std::string body;
    const uint32_t charStringsAt = static_cast<uint32_t>(fixed.size());
    body += CharStringIndex(f.glyphs);
    const uint32_t charsetAt = static_cast<uint32_t>(fixed.size() + body.size());
    body += f.charset;
    const uint32_t fdSelectAt = static_cast<uint32_t>(fixed.size() + body.size());
    body += f.fdSelect;
    // A Private DICT with Subrs right behind it.
    auto privateDict = [](const std::vector<std::string>& subrs) {
        return subrs.empty() ? CharStringI5(0) + "\x14" : CharStringI5(6) + "\x13";
    };
    uint32_t privateSize = 0, privateAt = 0, fdArrayAt = 0;
    if (cid) {
        // The FDArray's size is fixed as well; its Private offsets follow it.
        std::vector<std::string> sized(f.fontDictSubrs.size(), std::string(11, 'x'));
        sized.resize(sized.size() + static_cast<size_t>(std::max(f.emptyFontDicts, 0)));
        const uint32_t fdArraySize = static_cast<uint32_t>(CharStringIndex(sized).size());
        fdArrayAt = static_cast<uint32_t>(fixed.size() + body.size());
        uint32_t at = fdArrayAt + fdArraySize;
        std::vector<std::string> dicts, privates;
        for (const std::vector<std::string>& subrs : f.fontDictSubrs) {
            const std::string p =
                privateDict(subrs) + (subrs.empty() ? std::string() : CharStringIndex(subrs));
            dicts.push_back(CharStringI5(6) + CharStringI5(static_cast<int32_t>(at)) + "\x12");
            privates.push_back(p);
            at += static_cast<uint32_t>(p.size());
        }
        dicts.resize(sized.size());
        body += CharStringIndex(dicts);
        for (const std::string& p : privates) body += p;
    } else {
        privateAt = static_cast<uint32_t>(fixed.size() + body.size());
        privateSize = 6;
        body += privateDict(f.localSubrs);
        if (!f.localSubrs.empty()) body += CharStringIndex(f.localSubrs);
    }
    return header + names +
           CharStringIndex({top(charStringsAt, charsetAt, fdSelectAt, fdArrayAt, privateSize, privateAt)}) +
           CharStringIndex(strings) + CharStringIndex(f.globalSubrs) + body;
}

inline std::unique_ptr<GFCFFFontData> ReadCharStringFont(const std::string& bytes, GFReport& report) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    GFCFFReader reader(p, p + bytes.size(), true, -1);
    return reader.ReadFont(&report);
}

// The outline of Type 2 charstrings as the interpreter runs them, in
// absolute coordinates: 'M' x y, 'L' x y, 'C' six values, 'Z' closing each
// contour, as a pen of an outline tool records them.
class CharStringRecorder : public GFCFFCharStringProcessor {
public:
    struct Segment {
        char kind;
        int count;
        double values[6];
    };
    using GFCFFCharStringProcessor::GFCFFCharStringProcessor;

    // The outline of the glyph; false when it does not interpret.
    bool Record(int32_t glyph, std::vector<Segment>& out) {
        segments.swap(out);
        segments.clear();
        x = y = 0;
        open = false;
        const bool ok = ProcessGlyph(glyph);
        Close();
        out.swap(segments);
        return ok;
    }

protected:
    void OnOperator(int32_t code) override {
        const GFCFFCharStringState& s = GetState();
        const int32_t n = s.GetCount();
        auto v = [&](int32_t i) { return s.GetValue(i); };
        switch (code) {
            case 21:
                MoveBy(v(n - 2), v(n - 1));
                break;
            case 22:
                MoveBy(v(n - 1), 0);
                break;
            case 4:
                MoveBy(0, v(n - 1));
                break;
            case 5:
                for (int32_t i = 0; i + 1 < n; i += 2) LineBy(v(i), v(i + 1));
                break;
            case 6:
            case 7:
                for (int32_t i = 0; i < n; ++i) {
                    if ((i % 2 == 0) == (code == 6))
                        LineBy(v(i), 0);
                    else
                        LineBy(0, v(i));
                }
                break;
            case 8:
                for (int32_t i = 0; i + 5 < n; i += 6)
                    CurveBy(v(i), v(i + 1), v(i + 2), v(i + 3), v(i + 4), v(i + 5));
                break;
            case 24: {
                int32_t i = 0;
                for (; i + 7 < n; i += 6) CurveBy(v(i), v(i + 1), v(i + 2), v(i + 3), v(i + 4), v(i + 5));
                LineBy(v(i), v(i + 1));
                break;
            }
            case 25: {
                int32_t i = 0;
                for (; i + 7 < n; i += 2) LineBy(v(i), v(i + 1));
                CurveBy(v(i), v(i + 1), v(i + 2), v(i + 3), v(i + 4), v(i + 5));
                break;
            }
            case 26:
            case 27: {
                int32_t i = 0;
                double first = 0;
                if (n % 2) first = v(i++);
                for (; i + 3 < n; i += 4) {
                    if (code == 26)
                        CurveBy(first, v(i), v(i + 1), v(i + 2), 0, v(i + 3));
                    else
                        CurveBy(v(i), first, v(i + 1), v(i + 2), v(i + 3), 0);
                    first = 0;
                }
                break;
            }
            case 30:
            case 31: {
                bool vertical = code == 30;
                for (int32_t i = 0; i + 3 < n; i += 4) {
                    const double last = i + 5 == n ? v(i + 4) : 0.0;
                    if (vertical)
                        CurveBy(0, v(i), v(i + 1), v(i + 2), v(i + 3), last);
                    else
                        CurveBy(v(i), 0, v(i + 1), v(i + 2), last, v(i + 3));
                    vertical = !vertical;
                }
                break;
            }
            case 3106:
                CurveBy(v(0), 0, v(1), v(2), v(3), 0);
                CurveBy(v(4), 0, v(5), -v(2), v(6), 0);
                break;
            case 3107:
                CurveBy(v(0), v(1), v(2), v(3), v(4), v(5));
                CurveBy(v(6), v(7), v(8), v(9), v(10), v(11));
                break;
            case 3108:
                CurveBy(v(0), v(1), v(2), v(3), v(4), 0);
                CurveBy(v(5), 0, v(6), v(7), v(8), -(v(1) + v(3) + v(7)));
                break;
            case 3109: {
                double dx = 0, dy = 0;
                for (int32_t i = 0; i < 10; i += 2) {
                    dx += v(i);
                    dy += v(i + 1);
                }
                CurveBy(v(0), v(1), v(2), v(3), v(4), v(5));
                if (std::fabs(dx) > std::fabs(dy))
                    CurveBy(v(6), v(7), v(8), v(9), v(10), -dy);
                else
                    CurveBy(v(6), v(7), v(8), v(9), -dx, v(10));
                break;
            }
            case 14:
                Close();
                break;
            default:
                break;
        }
    }

private:
    void Close() {
        if (open) segments.push_back({'Z', 0, {}});
        open = false;
    }
    void MoveBy(double dx, double dy) {
        Close();
        x += dx;
        y += dy;
        segments.push_back({'M', 2, {x, y}});
        open = true;
    }
    void LineBy(double dx, double dy) {
        x += dx;
        y += dy;
        segments.push_back({'L', 2, {x, y}});
    }
    void CurveBy(double a, double b, double c, double d, double e, double f) {
        const double x1 = x + a, y1 = y + b, x2 = x1 + c, y2 = y1 + d;
        x = x2 + e;
        y = y2 + f;
        segments.push_back({'C', 6, {x1, y1, x2, y2, x, y}});
    }

    std::vector<Segment> segments;
    double x = 0, y = 0;
    bool open = false;
};

// The input splits at each byte 0xFF 0xFE pair: the first byte chooses the
// charstring type, the first part is the glyph, the others local and
// global subroutines in turn.
inline CharStringFont CharStringFuzzFont(const uint8_t* data, size_t size) {
    CharStringFont f;
    f.charStringType = size > 0 && (data[0] & 1) ? 1 : 2;
    std::vector<std::string> parts(1);
    for (size_t i = size > 0 ? 1 : 0; i < size; ++i) {
        if (i + 1 < size && data[i] == 0xFF && data[i + 1] == 0xFE) {
            parts.emplace_back();
            ++i;
            continue;
        }
        parts.back() += static_cast<char>(data[i]);
    }
    f.glyphs.push_back(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) (i % 2 ? f.localSubrs : f.globalSubrs).push_back(parts[i]);
    return f;
}

// Runs the interpreter and the tracker over a one-glyph font around the
// fuzzed charstring: a glyph that fails marks nothing used, and the limits
// hold.
inline bool FuzzCharStrings(const uint8_t* data, size_t size) {
    try {
        GFReport report;
        std::unique_ptr<GFCFFFontData> font =
            ReadCharStringFont(BuildCharStringFont(CharStringFuzzFont(data, size)), report);
        if (!font) return false;
        GFCFFCharStringProcessor processor(font.get());
        GFReport processed;
        const bool ok = processor.ProcessAll(processed);
        if (ok == processed.HasErrors()) return false;
        if (processor.GetOperatorCount() > GFCFFCharStringProcessor::kMaxOperators + 1) return false;
        if (processor.GetMaxSubrDepth() > GFCFFCharStringProcessor::kMaxSubrDepth) return false;
        GFCFFCharStringTracker tracker(font.get());
        GFReport tracked;
        const bool valid = tracker.TrackGlyph(0, tracked);
        if (valid != ok || valid != tracker.IsGlyphValid(0)) return false;
        const GFCFFObject* charStrings = font->GetTopDictIndex().GetAt(0)->FindByOperator(17);
        if (tracker.IsUsed(charStrings, 0) != valid) return false;
    } catch (const GException&) {
        return false;
    }
    return true;
}

// Converts a one-glyph CharstringType 1 font around the fuzzed charstring
// to Type 2 with the check on: a conversion that succeeds leaves a font the
// interpreter runs without error, and one that fails leaves the font as it
// was.
inline bool FuzzType1CharStrings(const uint8_t* data, size_t size) {
    try {
        CharStringFont f = CharStringFuzzFont(data, size);
        f.charStringType = 1;
        GFReport report;
        std::unique_ptr<GFCFFFontData> font = ReadCharStringFont(BuildCharStringFont(f), report);
        if (!font) return false;
        GFCFFCharStringToType2 converter(font.get());
        GFReport converted;
        const bool ok = converter.ConvertAll(&converted, true);
        const GFCFFDict* top = font->GetTopDictIndex().GetAt(0);
        if (!ok) return top->IndexOf(3078) >= 0;
        if (top->IndexOf(3078) >= 0 || font->GetGlobalSubrIndex().GetIndexCount() != 0) return false;
        GFCFFCharStringProcessor processor(font.get());
        GFReport processed;
        if (!processor.ProcessAll(processed) &&
            processor.GetOperatorCount() <= GFCFFCharStringProcessor::kMaxOperators)
            return false;
        CharStringRecorder recorder(font.get());
        std::vector<CharStringRecorder::Segment> outline;
        recorder.Record(0, outline);
    } catch (const GException&) {
        return false;
    }
    return true;
}

}  // namespace vandrelfuzz
