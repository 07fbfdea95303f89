// The seeds of the script package fuzz targets, replayed through their entries.
#include <gtest/gtest.h>

#include "../../../fuzz/ScriptPackageFuzzEntries.h"
#include "support/FuzzReplay.h"

namespace {

TEST(ScriptPackageFuzzCorpusReplay, Declarations) {
    fuzzreplay::Replay("ScriptDeclarationsFuzz", vandrelfuzz::FuzzScriptDeclarations);
}

TEST(ScriptPackageFuzzCorpusReplay, Manifest) {
    fuzzreplay::Replay("ScriptManifestFuzz", vandrelfuzz::FuzzScriptManifest);
}

}  // namespace
