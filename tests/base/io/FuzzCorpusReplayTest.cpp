// Replays every checked-in seed of the fuzz targets through the same entry
// functions the fuzzers call.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../fuzz/DictTextFuzzEntries.h"
#include "../../../fuzz/FileKindFuzz.h"
#include "../../../fuzz/FuzzEntries.h"
#include "../../../fuzz/LocalizedStringFuzz.h"
#include "../../../fuzz/RoundTripFuzzEntries.h"
#include "../../../fuzz/StringFileFuzz.h"
#include "support/TestPaths.h"

namespace {

using Entry = bool (*)(const uint8_t*, size_t);

void Replay(const char* target, Entry entry) {
    std::filesystem::path folder = std::filesystem::path(testpaths::FuzzCorpus()) / target;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int files = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (!item.is_regular_file()) {
            continue;
        }
        std::ifstream in(item.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << item.path();
        ++files;
    }
    EXPECT_GT(files, 0) << "no seeds in " << folder;
}

}  // namespace

TEST(FuzzCorpusReplay, Tokenizer) { Replay("TokenizerFuzz", vandrelfuzz::FuzzTokenizer); }

TEST(FuzzCorpusReplay, HexDecode) { Replay("HexDecodeFuzz", vandrelfuzz::FuzzHexDecode); }

TEST(FuzzCorpusReplay, PageRanges) { Replay("PageRangeFuzz", vandrelfuzz::FuzzPageRanges); }

TEST(FuzzCorpusReplay, PDFDates) { Replay("PDFDateFuzz", vandrelfuzz::FuzzPDFDates); }

TEST(FuzzCorpusReplay, PathNames) { Replay("PathNameFuzz", vandrelfuzz::FuzzPathNames); }

TEST(FuzzCorpusReplay, TextStreams) { Replay("TextStreamFuzz", vandrelfuzz::FuzzTextStreams); }

TEST(FuzzCorpusReplay, Conversions) { Replay("ConversionFuzz", vandrelfuzz::FuzzConversions); }

TEST(FuzzCorpusReplay, Strings) { Replay("StringFuzz", vandrelfuzz::FuzzStrings); }

TEST(FuzzCorpusReplay, DictText) { Replay("DictTextFuzz", vandrelfuzz::FuzzDictText); }

TEST(FuzzCorpusReplay, PrefsDocument) { Replay("PrefsDocumentFuzz", vandrelfuzz::FuzzPrefsDocument); }

TEST(FuzzCorpusReplay, StringFile) { Replay("StringFileFuzz", vandrelfuzz::FuzzStringFile); }

TEST(FuzzCorpusReplay, FileKind) { Replay("FileKindFuzz", vandrelfuzz::FuzzFileKind); }

TEST(FuzzCorpusReplay, LocalizedString) { Replay("LocalizedStringFuzz", vandrelfuzz::FuzzLocalizedString); }

TEST(FuzzCorpusReplay, FlateDecode) { Replay("FlateDecodeFuzz", vandrelfuzz::FuzzFlateDecode); }

TEST(FuzzCorpusReplay, SASLPrep) { Replay("SASLPrepFuzz", vandrelfuzz::FuzzSASLPrep); }

TEST(FuzzCorpusReplay, EmptyInput) {
    EXPECT_TRUE(vandrelfuzz::FuzzTokenizer(nullptr, 0));
    EXPECT_TRUE(vandrelfuzz::FuzzHexDecode(nullptr, 0));
    for (auto entry :
         {vandrelfuzz::FuzzPageRanges, vandrelfuzz::FuzzPDFDates, vandrelfuzz::FuzzPathNames,
          vandrelfuzz::FuzzTextStreams, vandrelfuzz::FuzzConversions, vandrelfuzz::FuzzStrings}) {
        EXPECT_TRUE(entry(nullptr, 0));
    }
    EXPECT_TRUE(vandrelfuzz::FuzzDictText(nullptr, 0));
    EXPECT_TRUE(vandrelfuzz::FuzzPrefsDocument(nullptr, 0));
    EXPECT_TRUE(vandrelfuzz::FuzzStringFile(nullptr, 0));
    EXPECT_TRUE(vandrelfuzz::FuzzFileKind(nullptr, 0));
    EXPECT_TRUE(vandrelfuzz::FuzzLocalizedString(nullptr, 0));
    EXPECT_TRUE(vandrelfuzz::FuzzFlateDecode(nullptr, 0));
    EXPECT_TRUE(vandrelfuzz::FuzzSASLPrep(nullptr, 0));
}
