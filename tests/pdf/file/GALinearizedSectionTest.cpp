// The sections of a linearised file: groups, their counts for the hint
// tables and the object streams, the indices across groups, and the places
// a save notes in its records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../../../fuzz/PdfFuzzSupport.h"
#include "pdf/file/GADocumentSaver.h"
#include "pdf/file/GAFileSaveSource.h"
#include "pdf/file/GALinearizedSave.h"
#include "support/FileTestSupport.h"
#include "support/ToolTestSupport.h"

namespace {

void ExpectCounts(const LinearizedCounts& counts, uint32_t uncompressed, uint32_t compressed,
                  uint32_t streams) {
    EXPECT_EQ(counts.uncompressed, uncompressed);
    EXPECT_EQ(counts.compressed, compressed);
    EXPECT_EQ(counts.objectStreams, streams);
}

// Records by index, those from firstCompressed on to be packed.
std::vector<GASaveRecord> Records(size_t count, size_t firstCompressed = SIZE_MAX) {
    std::vector<GASaveRecord> records(count);
    for (size_t r = firstCompressed; r < count; ++r) records[r].compressed = true;
    return records;
}

TEST(LinearizedSection, TotalsCountTheObjectsAndTheirStreams) {
    LinearizedSection section(9);
    std::vector<GASaveRecord> records = Records(256, 3);
    records[255].compressed = false;
    for (size_t r = 0; r < 153; ++r) section.AddObject(r, records[r]);
    ASSERT_EQ(section.GroupCount(), 1u);
    // The last group's streams are reckoned as it stands.
    ExpectCounts(section.GroupCounts(0), 3, 150, 2);
    ExpectCounts(section.Totals(), 3, 150, 2);
    EXPECT_EQ(section.ObjectCount(), 153u);
    // A second group: the first one's streams are fixed when it closes.
    section.StartNewGroup();
    for (size_t r = 153; r < 256; ++r) section.AddObject(r, records[r]);
    ASSERT_EQ(section.GroupCount(), 2u);
    ExpectCounts(section.GroupCounts(0), 3, 150, 2);
    ExpectCounts(section.GroupCounts(1), 1, 102, 2);
    ExpectCounts(section.Totals(), 4, 252, 4);
    // An empty group opened by CloseGroup counts nothing.
    section.StartNewGroup();
    section.CloseGroup();
    ASSERT_EQ(section.GroupCount(), 3u);
    ExpectCounts(section.GroupCounts(2), 0, 0, 0);
    ExpectCounts(section.Totals(), 4, 252, 4);
    LinearizedCounts sum;
    sum += section.GroupCounts(0);
    sum += section.GroupCounts(1);
    ExpectCounts(sum, 4, 252, 4);
}

TEST(LinearizedSection, GroupsOpenOnTheFirstObjectAndAfterStartNewGroup) {
    LinearizedSection section(7);
    std::vector<GASaveRecord> records = Records(45);
    EXPECT_EQ(section.GroupCount(), 0u);
    section.AddObject(40, records[40]);
    section.AddObject(41, records[41]);
    EXPECT_EQ(section.GroupCount(), 1u);
    section.StartNewGroup();
    EXPECT_EQ(section.GroupCount(), 1u) << "the group opens with its first object";
    section.AddObject(42, records[42]);
    section.StartNewGroup();
    section.AddObject(43, records[43]);
    section.AddObject(44, records[44]);
    ASSERT_EQ(section.GroupCount(), 3u);
    EXPECT_EQ(section.Group(1), std::vector<size_t>{42});
    EXPECT_EQ(section.Objects(), (std::vector<size_t>{40, 41, 42, 43, 44}));
    // GlobalIndex and ObjectAt are inverse.
    size_t index = 0;
    for (size_t g = 0; g < section.GroupCount(); ++g) {
        for (size_t k = 0; k < section.Group(g).size(); ++k, ++index) {
            EXPECT_EQ(section.GlobalIndex(g, k), index);
            EXPECT_EQ(section.ObjectAt(section.GlobalIndex(g, k)), section.Group(g)[k]);
        }
    }
    // Each record holds the place it was given: part, group, position; the
    // global index of that place names the record's object again.
    const std::vector<std::tuple<size_t, uint32_t, uint32_t>> places = {
        {40, 0, 0}, {41, 0, 1}, {42, 1, 0}, {43, 2, 0}, {44, 2, 1}};
    for (const auto& [r, group, position] : places) {
        SCOPED_TRACE(r);
        EXPECT_EQ(records[r].section, 7);
        EXPECT_EQ(records[r].group, group);
        EXPECT_EQ(records[r].position, position);
        EXPECT_EQ(section.ObjectAt(section.GlobalIndex(records[r].group, records[r].position)), r);
    }
    EXPECT_EQ(records[39].section, 0) << "a record not added keeps no place";
}

TEST(LinearizedSection, RecountTakesTheStreamsAsPacked) {
    LinearizedSection section(4);
    // Record 9 stands for a stream of 120 records; 7 was marked for one but
    // stays at top level.
    std::vector<GASaveRecord> records = Records(10);
    records[7].compressed = true;
    section.AddObject(7, records[7]);
    section.AddObject(9, records[9]);
    section.StartNewGroup();
    section.AddObject(8, records[8]);
    LinearizedPacks packs;
    packs.Open(9);
    for (size_t r = 100; r < 220; ++r) packs.Add(r);
    section.Recount(packs);
    ExpectCounts(section.GroupCounts(0), 2, 120, 1);
    ExpectCounts(section.GroupCounts(1), 1, 0, 0);
    ExpectCounts(section.Totals(), 3, 120, 1);
    EXPECT_EQ(section.ObjectCount(), 3u);
}

}  // namespace

namespace {

// "n/0: uncompressed; offset = x" and "n/0: compressed; stream = s, index = i"
// lines of qpdf's --show-xref, by object number: {offset or -1, stream}.
std::map<uint32_t, std::pair<int64_t, uint32_t>> ShownXRef(const std::string& path) {
    std::map<uint32_t, std::pair<int64_t, uint32_t>> entries;
    std::istringstream lines(tooltest::RunCommand("qpdf --show-xref '" + path + "' 2>&1"));
    for (std::string line; std::getline(lines, line);) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos || slash == 0) continue;
        const auto number = static_cast<uint32_t>(std::stoul(line.substr(0, slash)));
        if (const size_t at = line.find("offset = "); at != std::string::npos)
            entries[number] = {std::stoll(line.substr(at + 9)), 0};
        else if (const size_t in = line.find("stream = "); in != std::string::npos)
            entries[number] = {-1, static_cast<uint32_t>(std::stoul(line.substr(in + 9)))};
    }
    return entries;
}

// The page objects' numbers in page order, from qpdf's --show-pages.
std::vector<uint32_t> ShownPages(const std::string& path) {
    std::vector<uint32_t> pages;
    std::istringstream lines(tooltest::RunCommand("qpdf --show-pages '" + path + "' 2>&1"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("page ", 0) == 0)
            pages.push_back(static_cast<uint32_t>(std::stoul(line.substr(line.find(": ") + 2))));
    return pages;
}

}  // namespace

// A linearised save notes in each record the part, group and position it
// gives the object; the written file shows the same layout.
TEST(LinearizedSection, SavedRecordsCarryThePlaceTheFileHolds) {
    if (!tooltest::RequireTool("qpdf")) GTEST_SKIP() << "no qpdf";
    filetest::TempFolder folder("/tmp", "linrecords");
    const std::string base = folder.Native("base.pdf");
    filetest::WriteFile(base, vandrelfuzz::MakeTestPdf(4));
    const std::string source = folder.Native("in.pdf");
    std::string made;
    ASSERT_TRUE(
        tooltest::RunTool("qpdf --object-streams=generate '" + base + "' '" + source + "' 2>&1", made))
        << made;

    GAFileSaveSource file(filetest::P(source));
    GASaveInfo info;
    info.keepBodies = true;
    DocumentSaver::GatherSaveSet(file, info, 0);
    GBuffer out;
    const int64_t header = DocumentSaver::WriteHeader(out, 1, 7);
    ASSERT_TRUE(LinearizedSaver::Save(file, info, file.GetTrailer(), out, header, 0));
    DocumentSaver::Drain(out, info, true);
    const std::string target = folder.Native("out.pdf");
    const std::string bytes(out.GetData(), static_cast<size_t>(out.GetLength()));
    filetest::WriteFile(target, bytes);
    std::string check;
    EXPECT_TRUE(tooltest::RunTool("qpdf --check-linearization '" + target + "' 2>&1", check)) << check;
    EXPECT_NE(check.find("no linearization errors"), std::string::npos) << check;
    EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + target + "' 2>&1", check)) << check;

    const auto xref = ShownXRef(target);
    std::map<uint32_t, const GASaveRecord*> byNumber;
    std::vector<const GASaveRecord*> topLevel;
    size_t packed = 0;
    for (const GASaveRecord& record : info.Records()) {
        if (record.mergedInto >= 0 || record.excluded) continue;
        SCOPED_TRACE(record.out.GetNumber());
        EXPECT_GE(record.section, 4);
        EXPECT_LE(record.section, 11);
        byNumber[record.out.GetNumber()] = &record;
        const auto shown = xref.find(record.out.GetNumber());
        ASSERT_NE(shown, xref.end());
        if (record.container != 0) {
            ++packed;
            EXPECT_EQ(shown->second.second, record.container);
            continue;
        }
        // The record's offset is where the print starts (its line end) + 1.
        EXPECT_EQ(shown->second.first, record.offset);
        EXPECT_EQ(bytes.compare(static_cast<size_t>(record.offset),
                                std::to_string(record.out.GetNumber()).size() + 6,
                                std::to_string(record.out.GetNumber()) + " 0 obj"),
                  0);
        topLevel.push_back(&record);
    }
    ASSERT_GT(packed, 0u) << "the source's object streams are kept";
    // A member of an object stream lies where its stream lies.
    for (const auto& [number, record] : byNumber) {
        if (record->container == 0) continue;
        const GASaveRecord* stream = byNumber.at(record->container);
        EXPECT_EQ(std::make_tuple(record->section, record->group, record->position),
                  std::make_tuple(stream->section, stream->group, stream->position))
            << number;
    }
    // In file order, parts, groups and positions only grow, and positions
    // count each group from 0.
    std::sort(topLevel.begin(), topLevel.end(),
              [](const GASaveRecord* a, const GASaveRecord* b) { return a->offset < b->offset; });
    for (size_t i = 1; i < topLevel.size(); ++i) {
        const GASaveRecord& a = *topLevel[i - 1];
        const GASaveRecord& b = *topLevel[i];
        EXPECT_LT(std::make_tuple(a.section, a.group, a.position),
                  std::make_tuple(b.section, b.group, b.position))
            << a.out.GetNumber() << " before " << b.out.GetNumber();
        const bool sameGroup = a.section == b.section && a.group == b.group;
        EXPECT_EQ(b.position, sameGroup ? a.position + 1 : 0u);
    }
    // The first page is part 6; each later page opens its own group of part 7.
    const std::vector<uint32_t> pages = ShownPages(target);
    ASSERT_EQ(pages.size(), 4u);
    for (size_t p = 0; p < pages.size(); ++p) {
        const GASaveRecord* page = byNumber.at(pages[p]);
        EXPECT_EQ(page->section, p == 0 ? 6 : 7) << p;
        EXPECT_EQ(page->group, p == 0 ? page->group : p - 1) << p;
    }
}
