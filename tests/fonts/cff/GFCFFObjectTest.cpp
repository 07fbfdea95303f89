#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "fonts/cff/GFCFFDict.h"
#include "fonts/cff/GFCFFIndex.h"
#include "fonts/cff/GFCFFNumbers.h"
#include "fonts/cff/GFCFFObject.h"
#include "fonts/encodings/GFReportCFF.h"
#include "support/FontTestSupport.h"

namespace {

std::string Str(const GBuffer& b) { return std::string(b.GetData(), b.GetLength()); }

GBuffer Bytes(std::initializer_list<int> values) {
    GBuffer b;
    for (int v : values) b += static_cast<char>(v);
    return b;
}

const uint8_t* U(const GBuffer& b) { return reinterpret_cast<const uint8_t*>(b.GetData()); }

// The texts of a report's errors and warnings.
struct Messages {
    std::vector<std::string> errors, warnings;
};

Messages Texts(const GFReport& report) {
    Messages m;
    for (const GLocalizedString& e : report.GetErrors()) m.errors.push_back(fonttest::Text(e));
    for (const GLocalizedString& w : report.GetWarnings()) m.warnings.push_back(fonttest::Text(w));
    return m;
}

TEST(GFCFFIndexTest, ChecksBeforeReading) {
    struct Case {
        GBuffer bytes;
        int32_t size;
        const char* error;
    } cases[] = {
        {Bytes({0, 0}), 2, nullptr},
        {Bytes({0, 0, 7, 7}), 2, nullptr},
        {Bytes({0}), -1, "corrupt INDEX"},
        {Bytes({0, 1}), -1, nullptr},
        {Bytes({0, 1, 5}), -1, "invalid offsize (5)"},
        {Bytes({0, 1, 0}), -1, "invalid offsize (0)"},
        {Bytes({0, 5, 1}), -1, "corrupt INDEX"},
        {Bytes({0, 1, 1, 1, 5, 0xab}), -1, "corrupt INDEX"},
        {Bytes({0, 2, 1, 1, 3, 2, 0x41}), -1, "item 1 points to data outside INDEX"},
        {Bytes({0, 1, 1, 1, 1}), 5, nullptr},
        // A last offset of 0 would make the INDEX shorter than its offsets.
        {Bytes({0, 3, 1, 0, 0, 0, 0, 0x41}), -1, "corrupt INDEX"},
        {Bytes({0, 2, 2, 0, 1, 0, 2, 0, 4, 0x41, 0x42, 0x43, 0x44}), 12, nullptr},
    };
    for (const Case& c : cases) {
        GFReport report;
        GFReportCFF cff(&report);
        GFCFFIndex index;
        EXPECT_EQ(index.Read(U(c.bytes), c.bytes.GetLength(), true, cff), c.size);
        Messages m = Texts(report);
        if (c.error) {
            ASSERT_EQ(m.errors.size(), 1u);
            EXPECT_EQ(m.errors[0], c.error);
        } else {
            EXPECT_TRUE(m.errors.empty());
        }
        if (c.size < 0) {
            EXPECT_EQ(index.GetIndexCount(), 0);
        }
    }
    GFCFFIndex one;
    const GBuffer empty = Bytes({0, 1, 1, 1, 1});
    ASSERT_EQ(one.Read(U(empty), empty.GetLength()), 5);
    GBuffer item("x");
    EXPECT_TRUE(one.GetItem(0, item));
    EXPECT_EQ(item.GetLength(), 0);
}

TEST(GFCFFIndexTest, OffSizeFromTheLastOffset) {
    struct Case {
        int32_t items;
        int32_t itemLength;
        int32_t offSize;
    } cases[] = {{254, 1, 1}, {255, 1, 2}, {1, 65534, 2}, {1, 65535, 3}, {1, 16777214, 3}, {1, 16777215, 4}};
    for (const Case& c : cases) {
        GArray<GBuffer> items;
        GBuffer bytes;
        bytes.SetLength(c.itemLength);
        for (int32_t i = 0; i < c.items; ++i) items.Append(bytes);
        EXPECT_EQ(GFCFFIndex::ComputeOffSize(items), c.offSize);
        GFCFFIndex index(items);
        EXPECT_EQ(index.GetOffSize(), c.offSize);
        EXPECT_EQ(index.GetIndexCount(), c.items);
        GFCFFIndex again;
        EXPECT_EQ(again.Read(U(index.GetBuffer()), index.GetBuffer().GetLength()),
                  index.GetBuffer().GetLength());
    }
    GArray<GBuffer> none;
    GFCFFIndex empty(none);
    EXPECT_EQ(Str(empty.GetBuffer()), std::string("\0\0", 2));
}

// More items than a count holds are refused, never written with a wrapped
// count.
TEST(GFCFFIndexTest, RefusesMoreItemsThanItCounts) {
    GArray<GBuffer> items;
    for (int32_t i = 0; i < 65536; ++i) items.Append(GBuffer("a"));
    GFCFFIndex index;
    GFReport report;
    EXPECT_FALSE(index.SetData(items, &report));
    ASSERT_TRUE(report.HasErrors());
    EXPECT_EQ(report.GetErrors()[0].GetStringID(), 700319);
    EXPECT_EQ(index.GetIndexCount(), 0);
    items.RemoveLast();
    EXPECT_TRUE(index.SetData(items, &report));
    EXPECT_EQ(index.GetIndexCount(), 65535);
    GArray<int32_t> all;
    for (int32_t i = 0; i < 65536; ++i) all.Append(i % 3);
    GBuffer subset;
    EXPECT_FALSE(index.BuildSubset(all, subset));
}

TEST(GFCFFIndexTest, ItemsSubsetsAndBounds) {
    GArray<GBuffer> items;
    for (const char* s : {"zero", "", "two"}) items.Append(GBuffer(s));
    GFCFFIndex index(items);
    GBuffer item;
    int32_t start = 0, end = 0;
    for (int32_t bad : {-1, 3, 1000}) {
        EXPECT_FALSE(index.GetItem(bad, item));
        EXPECT_EQ(item.GetLength(), 0);
        EXPECT_FALSE(index.GetItemRef(bad, item));
        EXPECT_FALSE(index.GetItemRange(bad, start, end));
        EXPECT_EQ(index.GetItemStart(bad), -1);
    }
    ASSERT_TRUE(index.GetItemRef(2, item));
    EXPECT_EQ(Str(item), "two");
    EXPECT_FALSE(item.OwnsStorage());
    EXPECT_EQ(index.GetOffsetBase(), 6);
    GArray<int32_t> pick;
    for (int32_t i : {2, 0, 2, 7}) pick.Append(i);
    GBuffer built;
    ASSERT_TRUE(index.BuildSubset(pick, built));
    GFCFFIndex subset;
    ASSERT_GT(subset.Read(U(built), built.GetLength()), 0);
    GArray<GBuffer> got;
    subset.GetItems(got);
    ASSERT_EQ(got.GetCount(), 4);
    EXPECT_EQ(Str(got[0]) + Str(got[1]) + Str(got[2]) + Str(got[3]), "twozerotwo");
    EXPECT_TRUE(index.ReplaceItem(1, GBuffer("one")));
    EXPECT_TRUE(index.GetItem(1, item));
    EXPECT_EQ(Str(item), "one");
    EXPECT_TRUE(index.Subset(GArray<int32_t>()));
    EXPECT_EQ(Str(index.GetBuffer()), std::string("\0\0", 2));
    EXPECT_TRUE(index.Subset(pick));
    EXPECT_EQ(index.GetIndexCount(), 0);
}

TEST(GFCFFDictTest, ReadsEntries) {
    struct Case {
        GBuffer bytes;
        int32_t result;
        std::vector<uint16_t> operators;
        std::vector<std::string> operands;
        const char* error;
        const char* warning;
    } cases[] = {
        {Bytes({139, 139, 12}), 3, {}, {}, nullptr, "missing operator at end of dict"},
        {Bytes({139, 17}), 2, {17}, {"\x8b"}, nullptr, nullptr},
        {Bytes({17}), 1, {17}, {""}, nullptr, nullptr},
        {Bytes({30, 0x12, 0x5F, 5}), 4, {5}, {"\x1e\x12\x5f"}, nullptr, nullptr},
        {Bytes({30, 0x12, 0x34}), 3, {}, {}, nullptr, "missing operator at end of dict"},
        {Bytes({139, 255, 17}), -1, {}, {}, "invalid opcode at offset 0", nullptr},
        {Bytes({17, 139, 255}), -1, {17}, {""}, "invalid opcode at offset 1", nullptr},
        {Bytes({24}), 1, {24}, {""}, nullptr, "(24) is not a valid CFF dict operator"},
        {Bytes({0x8b, 0x8c, 0x8d, 12, 30}), 5, {3102}, {"\x8b\x8c\x8d"}, nullptr, nullptr},
        {Bytes({28, 1}), 2, {}, {}, nullptr, "missing operator at end of dict"},
        {Bytes({247, 0, 5, 139, 5}), 5, {5, 5}, {std::string("\xf7\x00", 2), "\x8b"}, nullptr, nullptr},
        {GBuffer(), 0, {}, {}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        GFReport report;
        GFReportCFF cff(&report);
        GFCFFDict dict;
        EXPECT_EQ(dict.Read(U(c.bytes), c.bytes.GetLength(), false, cff), c.result);
        ASSERT_EQ(dict.GetEntryCount(), static_cast<int32_t>(c.operators.size()));
        for (int32_t i = 0; i < dict.GetEntryCount(); ++i) {
            EXPECT_EQ(dict.GetOperator(i), c.operators[i]);
            EXPECT_EQ(dict.GetValueKind(i), kGFCFFOperands);
            const GFCFFObject* object = dict.GetObject(i);
            if (c.operands[i].empty()) {
                EXPECT_EQ(object, nullptr);
            } else {
                ASSERT_NE(object, nullptr);
                EXPECT_EQ(Str(static_cast<const GFCFFData*>(object)->GetBuffer()), c.operands[i]);
            }
        }
        Messages m = Texts(report);
        EXPECT_EQ(m.errors, c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
        EXPECT_EQ(m.warnings, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }
}

TEST(GFCFFDictTest, ValueKindsWriteOperandsAndPlaceholders) {
    auto target = GRef<GFCFFIndex>(new GFCFFIndex());
    auto operands = GRef<GFCFFData>(new GFCFFData(std::make_unique<GBuffer>("\x8b\x8c")));
    GFCFFDict dict;
    dict.Append(5, operands, kGFCFFOperands);
    dict.Append(17, target, kGFCFFOffset);
    dict.Append(18, target, kGFCFFSizeAndOffset);
    dict.Append(19, target, kGFCFFDictOffset);
    dict.Append(3108, target, kGFCFFDictSizeAndOffset);
    dict.Append(13, nullptr, kGFCFFOperands);
    dict.Append(14, target, 9);
    struct Case {
        uint8_t width;
        int64_t size;
    } cases[] = {
        {1, 3 + 2 + 3 + 2 + 4 + 1 + 1}, {3, 3 + 4 + 7 + 4 + 8 + 1 + 1}, {5, 3 + 6 + 11 + 6 + 12 + 1 + 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(dict.GetSize(c.width), c.size);
        GBuffer out("pre");
        GArray<GFCFFOffsetFixup> fixups;
        dict.Write(c.width, out, fixups);
        EXPECT_EQ(out.GetLength(), 3 + c.size);
        ASSERT_EQ(fixups.GetCount(), 4);
        const int w = c.width;
        const int32_t positions[] = {3 + 3, 3 + 3 + w + 1, 3 + 3 + w + 1 + 2 * w + 1,
                                     3 + 3 + w + 1 + 2 * w + 1 + w + 1};
        const uint8_t withLength[] = {0, 1, 0, 1};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(fixups[i].position, positions[i]);
            EXPECT_EQ(fixups[i].withLength, withLength[i]);
            EXPECT_EQ(fixups[i].width, c.width);
            EXPECT_EQ(fixups[i].target, target.Get());
            EXPECT_EQ(fixups[i].base, i >= 2 ? &dict : nullptr);
        }
        EXPECT_EQ(out.GetData()[positions[1] + 2 * w], 18);
        EXPECT_EQ(static_cast<uint8_t>(out.GetData()[out.GetLength() - 1]), 14);
    }
    // A Private entry of width 5: ten zero bytes, then 18.
    GFCFFDict priv;
    priv.Append(18, target, kGFCFFSizeAndOffset);
    GBuffer out;
    GArray<GFCFFOffsetFixup> fixups;
    priv.Write(5, out, fixups);
    EXPECT_EQ(Str(out), std::string(10, '\0') + "\x12");
    ASSERT_EQ(fixups.GetCount(), 1);
    EXPECT_EQ(fixups[0].position, 0);

    priv.Append(3102, nullptr, kGFCFFOperands);
    priv.Append(18, operands, kGFCFFOperands);
    priv.MoveEntry(1, 0);
    EXPECT_EQ(priv.GetOperator(0), 3102);
    EXPECT_EQ(priv.IndexOf(18), 1);
    priv.Set(18, operands, kGFCFFOperands);
    EXPECT_EQ(priv.GetValueKind(1), kGFCFFOperands);
    EXPECT_EQ(priv.GetEntryCount(), 3);
    EXPECT_TRUE(priv.Remove(18));
    EXPECT_EQ(priv.FindByOperator(18), operands.Get());
    EXPECT_FALSE(priv.Remove(99));
    EXPECT_EQ(priv.GetOperator(7), 0xFFFF);
    EXPECT_EQ(priv.GetObject(-1), nullptr);
}

TEST(GFCFFDictIndexTest, ReadsAndSizes) {
    GFReport report;
    GFReportCFF cff(&report);
    GFCFFDictIndex index;
    // An item that ends where it starts (or before) is a DICT without
    // operators; only an offset past the INDEX's data fails.
    struct Case {
        const char* name;
        GBuffer bytes;
        int32_t size;
        std::vector<int32_t> entries;
        std::vector<std::string> errors;
    };
    for (const Case& c : std::vector<Case>{
             {"second empty", Bytes({0, 2, 1, 1, 2, 2, 17}), 7, {1, 0}, {}},
             {"first empty", Bytes({0, 2, 1, 1, 1, 2, 17}), 7, {0, 1}, {}},
             {"all empty", Bytes({0, 3, 1, 1, 1, 1, 1}), 7, {0, 0, 0}, {}},
             {"reversed", Bytes({0, 3, 1, 1, 3, 2, 3, 17, 17}), 9, {2, 0, 1}, {}},
             {"past the last offset",
              Bytes({0, 3, 1, 1, 2, 4, 3, 17, 17, 17, 17}),
              -1,
              {1},
              {"item 1 points to data outside INDEX"}},
             {"past the data", Bytes({0, 1, 1, 1, 3, 17}), -1, {}, {"item 0 points to data outside INDEX"}},
         }) {
        SCOPED_TRACE(c.name);
        report.Clear();
        EXPECT_EQ(index.Read(U(c.bytes), c.bytes.GetLength(), true, cff), c.size);
        EXPECT_EQ(Texts(report).errors, c.errors);
        std::vector<int32_t> entries;
        for (int32_t i = 0; i < index.GetCount(); ++i) entries.push_back(index.GetAt(i)->GetEntryCount());
        EXPECT_EQ(entries, c.entries);
    }
    const GBuffer emptySecond = Bytes({0, 2, 1, 1, 2, 2, 17});
    report.Clear();
    EXPECT_EQ(index.ReadItems(U(emptySecond), emptySecond.GetLength(), true, cff, 5), -1);
    EXPECT_EQ(Texts(report).errors, std::vector<std::string>{"index out of bounds"});
    report.Clear();
    // Only the DICT asked for is read, and the size never passes the data.
    const GBuffer lying = Bytes({0, 2, 1, 1, 2, 0xff, 17});
    EXPECT_EQ(index.ReadItems(U(lying), lying.GetLength(), true, cff, 0), 7);
    EXPECT_EQ(index.GetCount(), 1);
    EXPECT_EQ(index.GetAt(0)->GetOperator(0), 17);
    EXPECT_EQ(index.GetAt(1), nullptr);
    // A DICT that fails to read fails the INDEX and stays in it.
    const GBuffer bad = Bytes({0, 1, 1, 1, 3, 17, 255});
    EXPECT_EQ(index.Read(U(bad), bad.GetLength(), true, cff), -1);
    EXPECT_EQ(Texts(report).errors, (std::vector<std::string>{"invalid opcode at offset 1", "corrupt DICT"}));
    EXPECT_EQ(index.GetCount(), 1);

    // One DICT of 251 bytes: 1 + 254 + 1 is not below 256.
    GFCFFDictIndex sized;
    auto dict = GRef<GFCFFDict>(new GFCFFDict());
    std::string operands;
    for (int i = 0; i < 125; ++i) operands += "\x8b";
    dict->Append(5, GRef<GFCFFData>(new GFCFFData(std::make_unique<GBuffer>(operands.data(), 125))),
                 kGFCFFOperands);
    dict->Append(6, GRef<GFCFFData>(new GFCFFData(std::make_unique<GBuffer>(operands.data(), 124))),
                 kGFCFFOperands);
    ASSERT_EQ(dict->GetSize(1), 251);
    sized.Append(dict);
    uint8_t offSize = 0;
    EXPECT_EQ(sized.GetSizeAndOffSize(1, offSize), 258);
    EXPECT_EQ(offSize, 2);
    GBuffer out;
    GArray<GFCFFOffsetFixup> fixups;
    sized.Write(1, out, fixups);
    EXPECT_EQ(out.GetLength(), 258);
    GFCFFDictIndex back;
    EXPECT_EQ(back.Read(U(out), out.GetLength()), 258);
    EXPECT_EQ(back.GetAt(0)->GetEntryCount(), 2);
    // 250 bytes fit offSize 1; a DICT INDEX of none is two bytes.
    dict->RemoveAt(1);
    dict->Append(6, GRef<GFCFFData>(new GFCFFData(std::make_unique<GBuffer>(operands.data(), 123))),
                 kGFCFFOperands);
    EXPECT_EQ(sized.GetSizeAndOffSize(1, offSize), 255);
    EXPECT_EQ(offSize, 1);
    GFCFFDictIndex none;
    EXPECT_EQ(none.GetSize(1), 2);
    out.SetLength(0);
    none.Write(3, out, fixups);
    EXPECT_EQ(Str(out), std::string("\0\0", 2));
    // Whole sizes above 65535 take offSize 4, never 3.
    GFCFFDictIndex large;
    auto big = GRef<GFCFFDict>(new GFCFFDict());
    std::string many(70000, '\x8b');
    big->Append(5, GRef<GFCFFData>(new GFCFFData(std::make_unique<GBuffer>(many.data(), 70000))),
                kGFCFFOperands);
    large.Append(big);
    EXPECT_EQ(large.GetSizeAndOffSize(1, offSize), 3 + 70001 + 8);
    EXPECT_EQ(offSize, 4);
}

// The short Read forms keep nothing between calls: reads on several
// threads share no report.
TEST(GFCFFObjectThreadTest, ShortReadsOnSeveralThreads) {
    const GBuffer warns = Bytes({24, 25, 26, 139, 12});
    std::latch start(4);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int i = 0; i < 2000; ++i) {
                GFCFFDict dict;
                if (dict.Read(U(warns), warns.GetLength()) != 5 || dict.GetEntryCount() != 3) ++failures;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

// The raw DICTs and INDEXes of every URW CFF table, all entries operands,
// write back byte for byte.
TEST(GFCFFObjectTest, UrwTablesWriteBackUnchanged) {
    const auto tables = fonttest::UrwCFFTables();
    if (tables.size() != 35) {
        if (tooltest::OraclesRequired()) FAIL() << "fonts-urw-base35 missing";
        GTEST_SKIP() << "fonts-urw-base35 missing";
    }
    int32_t checked = 0;
    for (const auto& table : tables) {
        const std::string& cff = table.second;
        SCOPED_TRACE(table.first);
        const auto* p = reinterpret_cast<const uint8_t*>(cff.data());
        const int32_t length = static_cast<int32_t>(cff.size());
        int32_t pos = p[2];
        auto writeBack = [&](const GFCFFObject& object, int32_t at, int32_t size) {
            GBuffer out;
            GArray<GFCFFOffsetFixup> fixups;
            object.Write(1, out, fixups);
            EXPECT_EQ(object.GetSize(1), out.GetLength());
            EXPECT_TRUE(std::string(out.GetData(), out.GetLength()) == cff.substr(at, size)) << at;
            ++checked;
        };
        GFCFFIndex names;
        int32_t n = names.Read(p + pos, length - pos, false);
        ASSERT_GT(n, 0);
        writeBack(names, pos, n);
        pos += n;
        GFCFFDictIndex top;
        n = top.Read(p + pos, length - pos, false);
        ASSERT_GT(n, 0);
        writeBack(top, pos, n);
        pos += n;
        for (int k = 0; k < 2; ++k) {
            GFCFFIndex strings;
            n = strings.Read(p + pos, length - pos, false);
            ASSERT_GT(n, 0);
            writeBack(strings, pos, n);
            pos += n;
        }
        const GFCFFDict& dict = *top.GetAt(0);
        int32_t at = 0, size = 0;
        auto operands = [&](uint16_t op) -> const GBuffer& {
            return static_cast<const GFCFFData*>(dict.FindByOperator(op))->GetBuffer();
        };
        ASSERT_TRUE(GFCFFGetInteger(operands(17), at));
        GFCFFIndex charStrings;
        n = charStrings.Read(p + at, length - at, false);
        ASSERT_GT(n, 0);
        writeBack(charStrings, at, n);
        ASSERT_TRUE(GFCFFGetIntegerPair(operands(18), size, at));
        GFCFFDict priv;
        ASSERT_EQ(priv.Read(p + at, size, false), size);
        writeBack(priv, at, size);
        if (const GFCFFObject* subrs = priv.FindByOperator(19)) {
            int32_t relative = 0;
            ASSERT_TRUE(GFCFFGetInteger(static_cast<const GFCFFData*>(subrs)->GetBuffer(), relative));
            GFCFFIndex local;
            n = local.Read(p + at + relative, length - at - relative, false);
            ASSERT_GT(n, 0);
            writeBack(local, at + relative, n);
        }
    }
    EXPECT_GE(checked, 35 * 6);
}

}  // namespace
