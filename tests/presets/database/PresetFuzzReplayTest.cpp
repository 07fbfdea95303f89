// Replays the checked-in seeds of the preset-layer fuzz targets through the
// entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/DatabaseSequenceFuzzEntries.h"
#include "../../../fuzz/PresetFuzzEntries.h"
#include "support/FuzzReplay.h"

TEST(PresetFuzzReplay, InfoRecord) { fuzzreplay::Replay("InfoRecordFuzz", vandrelfuzz::FuzzInfoRecord); }

TEST(PresetFuzzReplay, XmlPreset) { fuzzreplay::Replay("XmlPresetFuzz", vandrelfuzz::FuzzXmlPreset); }

TEST(PresetFuzzReplay, FolderName) { fuzzreplay::Replay("FolderNameFuzz", vandrelfuzz::FuzzFolderName); }

TEST(PresetFuzzReplay, LinkFile) { fuzzreplay::Replay("LinkFileFuzz", vandrelfuzz::FuzzLinkFile); }

TEST(PresetFuzzReplay, SortingInfo) { fuzzreplay::Replay("SortingInfoFuzz", vandrelfuzz::FuzzSortingInfo); }

TEST(PresetFuzzReplay, ConfigurationInfo) {
    fuzzreplay::Replay("ConfigurationInfoFuzz", vandrelfuzz::FuzzConfigurationInfo);
}

TEST(PresetFuzzReplay, DatabaseSequence) {
    fuzzreplay::Replay("DatabaseSequenceFuzz", vandrelfuzz::FuzzDatabaseSequence);
}
