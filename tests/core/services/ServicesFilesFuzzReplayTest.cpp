// The seeds of the fuzz targets of the services' files, answers and settings,
// replayed through their entries.
#include <gtest/gtest.h>

#include "../../../fuzz/ExtEditorFileFuzzEntries.h"
#include "../../../fuzz/SettingsDocumentFuzzEntries.h"
#include "../../../fuzz/StatusAnswerFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(ServicesFuzzCorpusReplay, ExtEditorFiles) {
    fuzzreplay::Replay("ExtEditorFileFuzz", vandrelfuzz::FuzzExtEditorFile);
}

TEST(ServicesFuzzCorpusReplay, SettingsDocuments) {
    fuzzreplay::Replay("SettingsDocumentFuzz", vandrelfuzz::FuzzSettingsDocument);
}

TEST(ServicesFuzzCorpusReplay, StatusAnswers) {
    fuzzreplay::Replay("StatusAnswerFuzz", vandrelfuzz::FuzzStatusAnswer);
}

}  // namespace
