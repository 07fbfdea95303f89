// Replays the checked-in seeds of the action-list layer's fuzz targets
// through the entry functions the fuzzers call.

#include <gtest/gtest.h>

#include "../../../fuzz/ActionListFileFuzzEntries.h"
#include "../../../fuzz/LockedPresetFuzzEntries.h"
#include "../../../fuzz/ProfileChecksFuzzEntries.h"
#include "../../../fuzz/RepositoryContentFuzzEntries.h"
#include "../../../fuzz/TypedValueTextFuzzEntries.h"
#include "pdf/engine/GOLib.h"
#include "presets/actionlists/GmLib.h"
#include "support/FuzzReplay.h"

TEST(ActionListFuzzCorpusReplay, TypedValueText) {
    ASSERT_TRUE(GOLib::Initialize());
    fuzzreplay::Replay("TypedValueTextFuzz", vandrelfuzz::FuzzTypedValueText);
    GOLib::Terminate();
}

TEST(ActionListFuzzCorpusReplay, ActionListFile) {
    ASSERT_TRUE(GmLib::Initialize());
    fuzzreplay::Replay("ActionListFileFuzz", vandrelfuzz::FuzzActionListFile);
    GmLib::Terminate();
}

TEST(ActionListFuzzCorpusReplay, LockedPreset) {
    ASSERT_TRUE(GmLib::Initialize());
    fuzzreplay::Replay("LockedPresetFuzz", vandrelfuzz::FuzzLockedPreset);
    GmLib::Terminate();
}

TEST(ActionListFuzzCorpusReplay, ProfileChecks) {
    ASSERT_TRUE(GmLib::Initialize());
    fuzzreplay::Replay("ProfileChecksFuzz", vandrelfuzz::FuzzProfileChecks);
    GmLib::Terminate();
}

TEST(ActionListFuzzCorpusReplay, RepositoryContent) {
    ASSERT_TRUE(GmLib::Initialize());
    fuzzreplay::Replay("RepositoryContentFuzz", vandrelfuzz::FuzzRepositoryContent);
    GmLib::Terminate();
}
