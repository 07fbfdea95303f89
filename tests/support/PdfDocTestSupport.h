#pragma once

// The fixture of the PDF engine's document tests: the engine started, its
// temporary folder pointed at a private one that must end empty, whatever
// the test did.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/io/GFileSystem.h"
#include "pdf/document/GADocNativeFactory.h"
#include "pdf/document/GADocNativeImp.h"
#include "pdf/document/GOLib.h"
#include "pdf/objects/GADoc.h"
#include "support/FileTestSupport.h"

class PdfDocTest : public ::testing::Test {
protected:
    explicit PdfDocTest(const char* prefix) : folder("/tmp", prefix) {}

    void SetUp() override {
        ASSERT_TRUE(folder.IsValid());
        filetest::MakeFolder(folder.Native("tmp"));
        GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, folder.Path("tmp"));
        ASSERT_TRUE(GOLib::Initialize());
    }
    void TearDown() override {
        GADocNativeFactory::GetInstance()->Sweep();
        GOLib::Terminate();
        GFileSystem::RemoveSpecialFolder(GFileSystem::kTempFolder);
        EXPECT_TRUE(std::filesystem::is_empty(folder.Native("tmp")));
    }

    static GADocNativeImp& Native(const GADoc& doc) { return *static_cast<GADocNativeImp*>(doc.GetDocImp()); }

    filetest::TempFolder folder;
};
