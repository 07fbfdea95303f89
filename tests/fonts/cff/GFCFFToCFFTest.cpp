#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFFTestSupport.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFFontData.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/cff/GFCFFReader.h"
#include "fonts/cff/GFCFFToCFF.h"
#include "fonts/encodings/GFMemoryInStream.h"

using namespace cfftest;

namespace {

GRef<GFCFFData> Data(const std::string& bytes) {
    return GRef<GFCFFData>(
        new GFCFFData(std::make_unique<GBuffer>(bytes.data(), static_cast<int>(bytes.size()))));
}

GRef<GFCFFIndex> IndexOf(const std::vector<std::string>& items) {
    GArray<GBuffer> list;
    for (const std::string& item : items) list.Append(GBuffer(item.data(), static_cast<int>(item.size())));
    return GRef<GFCFFIndex>(new GFCFFIndex(list));
}

std::string Written(GFCFFToCFF& writer, GFReport* report = nullptr) {
    std::unique_ptr<GFMemoryInStream> out;
    if (!writer.Write(out, report)) return std::string();
    return std::string(out->GetData(), out->GetLength());
}

// A font of one name, a top DICT with CharStrings, and a string of the size
// asked for in the String INDEX.
struct Font {
    GFCFFFontData data;
    GRef<GFCFFDict> top{new GFCFFDict()};

    explicit Font(int32_t stringLength = 0) {
        data.GetNameIndex().SetData(GArray<GBuffer>());
        GArray<GBuffer> names;
        names.Append(GBuffer("F"));
        data.GetNameIndex().SetData(names);
        data.GetTopDictIndex().Append(top);
        top->Append(17, IndexOf({"\x0e"}), kGFCFFOffset);
        SetString(stringLength);
    }
    void SetString(int32_t length) {
        GArray<GBuffer> strings;
        if (length > 0) {
            GBuffer s;
            s.SetLength(length);
            for (int32_t i = 0; i < length; ++i) s.GetWritableData()[i] = 'a';
            strings.Append(s);
        }
        data.GetStringIndex().SetData(strings);
    }
};

// The width of offset operands follows the predicted size: 107 and 32767
// are the last sizes of widths 1 and 3.
TEST(GFCFFToCFFTest, OffsetWidthsAroundThePredictedSizes) {
    Font font;
    GFCFFToCFF writer(&font.data);
    // The string length that makes the predicted size: near the size less
    // the rest, where the INDEX's offSize is settled.
    auto lengthFor = [&](uint8_t width, int64_t size) {
        font.SetString(1);
        const int64_t guess = 1 + size - writer.ComputeSize(width);
        for (int64_t length = guess - 4; length <= guess + 4; ++length) {
            font.SetString(static_cast<int32_t>(length));
            if (writer.ComputeSize(width) == size) return static_cast<int32_t>(length);
        }
        return -1;
    };
    struct Case {
        uint8_t measured;
        int64_t size;
        int32_t more;
        uint8_t width;
        int offSize;
    } cases[] = {
        {1, 107, 0, 1, 1}, {1, 107, 1, 3, 2}, {3, 32767, 0, 3, 2}, {3, 32767, 1, 5, 4}, {1, 32767, 1, 5, 4}};
    for (const Case& c : cases) {
        const int32_t length = lengthFor(c.measured, c.size);
        ASSERT_GT(length, 0);
        font.SetString(length + c.more);
        const std::string bytes = Written(writer);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(static_cast<int64_t>(bytes.size()), writer.ComputeSize(c.width)) << c.size;
        EXPECT_EQ(bytes.substr(0, 4), B({1, 0, 4, c.offSize})) << c.size;
        // The CharStrings offset is an operand of the width.
        GFCFFReader reader(U(bytes), U(bytes) + bytes.size(), true, -1);
        GFReport report;
        std::unique_ptr<GFCFFFontData> back = reader.ReadFont(&report);
        ASSERT_TRUE(back) << (Errors(report).empty() ? "" : Errors(report)[0]);
        GBuffer item;
        back->GetStringIndex().GetItem(0, item);
        EXPECT_EQ(item.GetLength(), length + c.more);
    }
}

TEST(GFCFFToCFFTest, LayoutAndSharing) {
    GFCFFFontData data;
    GArray<GBuffer> names;
    names.Append(GBuffer("F"));
    data.GetNameIndex().SetData(names);
    auto top = GRef<GFCFFDict>(new GFCFFDict());
    auto subrs = IndexOf({"\x0b"});
    auto priv = GRef<GFCFFDict>(new GFCFFDict());
    priv->Append(19, subrs, kGFCFFDictOffset);
    auto fd = GRef<GFCFFDict>(new GFCFFDict());
    fd->Append(18, priv, kGFCFFSizeAndOffset);
    auto fdArray = GRef<GFCFFDictIndex>(new GFCFFDictIndex());
    fdArray->Append(fd);
    fdArray->Append(fd);
    // Entries in an order unlike the layout.
    top->Append(18, priv, kGFCFFSizeAndOffset);
    top->Append(3108, fdArray, kGFCFFOffset);
    top->Append(17, IndexOf({"\x0e", "\x0e"}), kGFCFFOffset);
    top->Append(3109, Data(B({0, 0, 0})), kGFCFFOffset);
    top->Append(15, Data(B({0, 0, 5})), kGFCFFOffset);
    top->Append(16, Data(B({0, 1, 65})), kGFCFFOffset);
    data.GetTopDictIndex().Append(top);
    GFCFFToCFF writer(&data);
    const std::string bytes = Written(writer);
    ASSERT_FALSE(bytes.empty());
    // The written top DICT's operands, read raw.
    GFCFFDictIndex tops;
    const int32_t namesSize = 2 + 1 + 2 + 1;
    ASSERT_GT(tops.Read(U(bytes) + 4 + namesSize, static_cast<int32_t>(bytes.size()) - 4 - namesSize), 0);
    const GFCFFDict& raw = *tops.GetAt(0);
    auto operand = [&](uint16_t op, int k) {
        GArray<int32_t> values;
        GFCFFGetIntegerArray(static_cast<const GFCFFData*>(raw.FindByOperator(op))->GetBuffer(), values);
        return values[k];
    };
    const int32_t encoding = operand(16, 0), charset = operand(15, 0), fdSelect = operand(3109, 0),
                  charStrings = operand(17, 0), fdArrayAt = operand(3108, 0), privateAt = operand(18, 1);
    EXPECT_LT(encoding, charset);
    EXPECT_LT(charset, fdSelect);
    EXPECT_LT(fdSelect, charStrings);
    EXPECT_LT(charStrings, fdArrayAt);
    EXPECT_LT(fdArrayAt, privateAt);
    // One-byte operands: the whole font is below 108 bytes.
    EXPECT_EQ(bytes[3], 1);
    EXPECT_EQ(operand(18, 0), priv->GetSize(1));
    // The Private DICT and its Subrs are written once: everything is there
    // and no byte more.
    EXPECT_EQ(static_cast<int64_t>(bytes.size()), writer.ComputeSize(1));
    GFCFFReader reader(U(bytes), U(bytes) + bytes.size(), true, -1);
    GFReport report;
    std::unique_ptr<GFCFFFontData> back = reader.ReadFont(&report);
    ASSERT_TRUE(back) << (Errors(report).empty() ? "" : Errors(report)[0]);
    const GFCFFDict& backTop = *back->GetTopDictIndex().GetAt(0);
    const auto* backFDs = static_cast<const GFCFFDictIndex*>(backTop.FindByOperator(3108));
    EXPECT_EQ(backFDs->GetAt(0)->FindByOperator(18), backTop.FindByOperator(18));
    EXPECT_EQ(backFDs->GetAt(1)->FindByOperator(18), backTop.FindByOperator(18));
    // Writing again gives the same bytes.
    EXPECT_EQ(Written(writer), bytes);
}

TEST(GFCFFToCFFTest, PredefinedNumbersAndEmptyFonts) {
    Font font;
    font.top->Append(15, Data(I1(1)), kGFCFFOperands);
    font.top->Append(16, Data(I1(0)), kGFCFFOperands);
    GFCFFToCFF writer(&font.data);
    const std::string bytes = Written(writer);
    EXPECT_EQ(static_cast<int64_t>(bytes.size()), writer.ComputeSize(1));
    GFCFFFontData empty;
    GFCFFToCFF emptyWriter(&empty);
    EXPECT_EQ(Written(emptyWriter), B({1, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Stands for an object that writes what it says it would not.
class Lying : public GFCFFObject {
public:
    Lying(int64_t size, std::string bytes, std::vector<GFCFFOffsetFixup> fixups)
        : GFCFFObject(kGFCFFData), size(size), bytes(std::move(bytes)), extra(std::move(fixups)) {}
    int64_t GetSize(uint8_t) const override { return size; }
    void Write(uint8_t, GBuffer& out, GArray<GFCFFOffsetFixup>& fixups) const override {
        for (GFCFFOffsetFixup f : extra) {
            f.position += out.GetLength();
            fixups.Append(f);
        }
        out.Append(bytes.data(), static_cast<int>(bytes.size()));
    }
    int32_t Read(const uint8_t*, int32_t, bool, GFReportCFF&) override { return -1; }
    int64_t size;
    std::string bytes;
    std::vector<GFCFFOffsetFixup> extra;
};

TEST(GFCFFToCFFTest, Failures) {
    struct Case {
        const char* name;
        std::function<void(Font&)> change;
        const char* error;
    } cases[] = {
        {"unplaced",
         [](Font& f) {
             f.top->Append(14, Data(B({1, 2})), kGFCFFOffset);
         },
         "TopDictIndex/0/XUID: object not found after write"},
        {"too large",
         [](Font& f) {
             f.top->Append(5, GRef<GFCFFObject>(new Lying(3000000000LL, "", {})), kGFCFFOperands);
         },
         "CFF data too large"},
        {"too many DICTs",
         [](Font& f) {
             auto fds = GRef<GFCFFDictIndex>(new GFCFFDictIndex());
             auto dict = GRef<GFCFFDict>(new GFCFFDict());
             for (int i = 0; i < 65536; ++i) fds->Append(dict);
             f.top->Append(3108, fds, kGFCFFOffset);
         },
         "CFF data too large"},
        {"inconsistent width",
         [](Font& f) {
             const GFCFFObject* strings = f.top->GetObject(0);
             f.top->Append(
                 5, GRef<GFCFFObject>(new Lying(6, std::string(6, '\0'), {{0, 1, 3, strings, nullptr}})),
                 kGFCFFOperands);
         },
         "TopDictIndex/0/CharStrings: inconsistent offset size"},
        {"offset beyond the width",
         [](Font& f) {
             f.top->MoveEntry(0, 0);
             f.top->Append(5, GRef<GFCFFObject>(new Lying(1, std::string(200, '\x8b'), {})), kGFCFFOperands);
             f.top->MoveEntry(1, 0);
         },
         "TopDictIndex/0/CharStrings: could not write offset"},
    };
    for (const Case& c : cases) {
        Font font;
        c.change(font);
        GFCFFToCFF writer(&font.data);
        GFReport report;
        std::unique_ptr<GFMemoryInStream> out =
            std::make_unique<GFMemoryInStream>(std::make_unique<GBuffer>("old"));
        EXPECT_FALSE(writer.Write(out, &report)) << c.name;
        EXPECT_EQ(std::string(out->GetData(), out->GetLength()), "old");
        EXPECT_EQ(Errors(report), std::vector<std::string>{c.error}) << c.name;
        EXPECT_FALSE(writer.Write(out, nullptr)) << c.name;
    }
}

}  // namespace
