// The hint tables qpdf does not check: thumbnails and embedded files, read
// back bit by bit from a plan made by hand; and the values they refuse.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "pdf/file/GALinearizedSave.h"
#include "support/ExceptionTestSupport.h"

namespace {

// A source that holds nothing: the tables read only the plan.
class EmptySource final : public GASaveSource {
public:
    GADict GetTrailer() override { return GADict(); }
    GASaveObject Load(const GAObjectID&, bool) override { return GASaveObject(); }
    void GetVersion(int32_t& major, int32_t& minor) override { major = 1, minor = 7; }
    const GAXRefOriginal* GetXRef() override { return nullptr; }
    bool IsModified(const GAObjectID&) override { return false; }
    void GetModifiedIds(std::vector<GAObjectID>&) override {}
    int64_t GetLastXRefOffset() override { return 0; }
    int64_t GetFileSize() override { return 0; }
    void CopyFile(GOutStream&) override {}
    const GPathName& GetPathName() override { return path; }

private:
    GPathName path;
};

// Bits most significant first, from a byte offset.
class BitReader {
public:
    BitReader(const GBuffer& data, int64_t offset) : bytes(data), bit(offset * 8) {}
    uint64_t Get(int n) {
        uint64_t value = 0;
        for (int i = 0; i < n; ++i, ++bit) {
            const auto byte = static_cast<uint8_t>(bytes.GetData()[bit / 8]);
            value = (value << 1) | ((byte >> (7 - bit % 8)) & 1);
        }
        return value;
    }
    void Align() { bit = (bit + 7) / 8 * 8; }

private:
    const GBuffer& bytes;
    int64_t bit;
};

// pages pages of one object each (object i is page i, numbered 100 + i),
// then extra objects numbered on; every object 10 bytes long at 1000 + 10 i.
struct HandPlan {
    explicit HandPlan(int pages, int extra) {
        for (int i = 0; i < pages + extra; ++i) {
            bool added = false;
            GASaveRecord& record = info.Add(GAObjectID(static_cast<uint32_t>(i + 1), 0), added);
            record.out = GAObjectID(static_cast<uint32_t>(100 + i), 0);
        }
        plan = std::make_unique<LinearizationPlan>(source, info);
        for (int i = 0; i < pages; ++i) {
            plan->pages.push_back(static_cast<size_t>(i));
            LinearizedSection& part = plan->sections[i == 0 ? 6 : 7];
            part.AddObject(static_cast<size_t>(i), info.Records()[static_cast<size_t>(i)]);
            if (i > 0) part.StartNewGroup();
        }
        plan->pageShared.resize(static_cast<size_t>(pages));
        plan->thumbnails.resize(static_cast<size_t>(pages));
        for (int i = 0; i < pages + extra; ++i) {
            inputs.location.push_back(1000 + 10 * i);
            inputs.length.push_back(10);
        }
    }
    // Puts an extra object into a part (after the pages).
    void Place(size_t record, int32_t section) {
        LinearizedSection& part = plan->sections[static_cast<size_t>(section)];
        part.AddObject(record, info.Records()[record]);
    }
    int64_t Key(const char* name) const {
        for (const auto& [key, offset] : keys)
            if (key == name) return offset;
        return -1;
    }
    void Build() { LinearizedSaver::BuildHintStream(*plan, inputs, data, keys); }

    EmptySource source;
    GASaveInfo info;
    std::unique_ptr<LinearizationPlan> plan;
    LinearizedSaver::HintInputs inputs;
    GBuffer data;
    std::vector<std::pair<std::string, int64_t>> keys;
};

// Packing leaves every part counted as written: the streams at top level,
// their members inside them.
TEST(GALinearizedHintTest, PackedPartsCountTheirStreams) {
    HandPlan hand(1, 151);
    for (size_t r = 1; r < 152; ++r) {
        hand.info.Records()[r].compressed = r < 151;
        hand.Place(r, 9);
    }
    LinearizedSaver::PackObjects(*hand.plan);
    const LinearizedCounts rest = hand.plan->sections[9].Totals();
    EXPECT_EQ(rest.uncompressed, 3u) << "two streams and the object kept out";
    EXPECT_EQ(rest.compressed, 150u);
    EXPECT_EQ(rest.objectStreams, 2u);
    const LinearizedCounts first = hand.plan->sections[6].Totals();
    EXPECT_EQ(first.uncompressed, 1u);
    EXPECT_EQ(first.compressed + first.objectStreams, 0u);
    EXPECT_EQ(hand.plan->packs.StreamCount(), 2u);
}

TEST(GALinearizedHintTest, ThumbnailGapsCountThePagesWithout) {
    // Thumbnails on pages 3 and 7 of 10 (objects 10 and 11).
    HandPlan hand(10, 2);
    hand.Place(10, 9);
    hand.Place(11, 9);
    hand.plan->thumbnails[2] = {10};
    hand.plan->thumbnails[6] = {11};
    hand.Build();
    ASSERT_GE(hand.Key("T"), 0);
    BitReader bits(hand.data, hand.Key("T"));
    EXPECT_EQ(bits.Get(32), 110u);   // the first thumbnail's number
    EXPECT_EQ(bits.Get(32), 1100u);  // its location
    EXPECT_EQ(bits.Get(32), 2u);     // pages with thumbnails
    const int gapWidth = static_cast<int>(bits.Get(16));
    EXPECT_EQ(gapWidth, 2);
    EXPECT_EQ(bits.Get(32), 10u);  // least length
    EXPECT_EQ(bits.Get(16), 0u);
    EXPECT_EQ(bits.Get(32), 1u);  // least count
    EXPECT_EQ(bits.Get(16), 0u);
    EXPECT_EQ(bits.Get(32), 0u);  // no shared thumbnail objects
    EXPECT_EQ(bits.Get(32), 0u);
    EXPECT_EQ(bits.Get(32), 0u);
    EXPECT_EQ(bits.Get(32), 0u);
    EXPECT_EQ(bits.Get(gapWidth), 2u);
    EXPECT_EQ(bits.Get(gapWidth), 3u);
}

TEST(GALinearizedHintTest, EmbeddedFileIdentifiersGetTheirOwnWidth) {
    // Two pages; the first page's section holds the page and five more
    // objects (identifiers 0 to 5). Page 2 shares identifier 1, the embedded
    // file refers to identifier 5: wider than the page table's.
    HandPlan hand(2, 6);
    for (size_t r = 2; r < 7; ++r) hand.Place(r, 6);
    hand.Place(7, 9);
    hand.plan->pageShared[1] = {2};
    LinearizationPlan::HintGroup file;
    file.first = 7;
    file.count = 1;
    file.shared = {6};
    hand.plan->embedded.push_back(file);
    hand.Build();
    BitReader page(hand.data, 0);
    for (int skip : {32, 32, 16, 32, 16, 32, 16, 32, 16, 16}) page.Get(skip);
    EXPECT_EQ(page.Get(16), 1u);  // the page table's identifier width: bits(1)
    ASSERT_GE(hand.Key("B"), 0);
    BitReader bits(hand.data, hand.Key("B"));
    EXPECT_EQ(bits.Get(32), 107u);
    EXPECT_EQ(bits.Get(32), 1070u);
    EXPECT_EQ(bits.Get(32), 1u);
    const int numberWidth = static_cast<int>(bits.Get(16));
    const int countWidth = static_cast<int>(bits.Get(16));
    const int lengthWidth = static_cast<int>(bits.Get(16));
    const int refWidth = static_cast<int>(bits.Get(16));
    const int idWidth = static_cast<int>(bits.Get(16));
    EXPECT_EQ(idWidth, 3);
    EXPECT_EQ(bits.Get(numberWidth), 107u);
    bits.Align();
    EXPECT_EQ(bits.Get(countWidth), 1u);
    bits.Align();
    EXPECT_EQ(bits.Get(lengthWidth), 10u);
    bits.Align();
    EXPECT_EQ(bits.Get(refWidth), 1u);
    bits.Align();
    EXPECT_EQ(bits.Get(idWidth), 5u);
}

TEST(GALinearizedHintTest, LocationsPast4GiBAreRefused) {
    HandPlan hand(1, 0);
    hand.inputs.location[0] = int64_t(1) << 32;
    EXPECT_EQ(testsupport::CodeOf([&] { hand.Build(); }), 40037);
    hand.inputs.location[0] = 0;
    hand.inputs.length[0] = -1;
    EXPECT_EQ(testsupport::CodeOf([&] { hand.Build(); }), 40037);
}

}  // namespace
