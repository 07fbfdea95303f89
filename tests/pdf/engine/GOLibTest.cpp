#include <exempi/xmp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GString.h"
#include "base/io/GFileSystem.h"
#include "base/io/GStringFileManager.h"
#include "base/io/GTempFileGuard.h"
#include "base/pki/GCryptLib.h"
#include "base/pki/GEncryptionLayer.h"
#include "base/platform/PStagedFiles.h"
#include "base/platform/PUNIXSafeSave.h"
#include "fonts/objects/GFLib.h"
#include "pdf/color/GOCalculatorNames.h"
#include "pdf/content/GOGraphicState.h"
#include "pdf/content/GOPathSupport.h"
#include "pdf/document/GALib.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/document/GOScratchDoc.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/document/GOXMPMetadata.h"
#include "pdf/engine/GOLib.h"
#include "pdf/filters/GDCTLib.h"
#include "pdf/filters/GJPXLib.h"
#include "pdf/fontresources/GOFontFileManager.h"
#include "pdf/objects/GAScratchDoc.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOXMPToolkit.h"
#include "pdf/resources/GOObjectFactory.h"
#include "presets/database/GfmMessages.h"
#include "support/ExceptionTestSupport.h"
#include "support/FileTestSupport.h"

namespace {

std::vector<std::string> calls;
std::string failing;

bool Record(const char* step) {
    calls.emplace_back(step);
    return failing != step;
}

const std::vector<std::string> kStarts = {"GBaseLib::Initialize",
                                          "GJPXLib::Initialize",
                                          "GDCTLib::Initialize",
                                          "GfmModuleInit",
                                          "GCryptLib::Initialize",
                                          "GALib::Initialize",
                                          "GxfLib::Initialize",
                                          "GFLib::Initialize",
                                          "GOFontFileManager::Initialize",
                                          "GOTraversalContext::Initialize",
                                          "GOCalculatorNames::Fill",
                                          "GORegisterLexerMessages",
                                          "GOLib::RegisterMessages",
                                          "GOLib::MakeSingletons",
                                          "GOGraphicState::CreateDefault",
                                          "GOXMPToolkit::Initialize"};

const std::vector<std::string> kStops = {
    "GOXMPToolkit::Terminate",    "GOLib::ReleaseSingletons", "GOGraphicState::DestroyDefault",
    "GOUnregisterLexerMessages",  "GOCalculatorNames::Clear", "GOTraversalContext::Terminate",
    "GOFontFileManager::Release", "GFLib::Terminate",         "GxfLib::Terminate",
    "GALib::Terminate",           "GCryptLib::Terminate",     "GfmModuleTerm",
    "GDCTLib::Terminate",         "GJPXLib::Terminate",       "GBaseLib::Terminate"};

class GOLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GOLib::GetStartCount(), 0);
        calls.clear();
        failing.clear();
        GOLib::SetStepHook(Record);
    }
    void TearDown() override { GOLib::SetStepHook(nullptr); }

    static void ExpectAllStopped() {
        EXPECT_EQ(GOLib::GetStartCount(), 0);
        EXPECT_EQ(GALib::GetStartCount(), 0);
        EXPECT_EQ(GJPXLib::GetStartCount(), 0);
        EXPECT_EQ(GDCTLib::GetStartCount(), 0);
        EXPECT_EQ(GCryptLib::GetStartCount(), 0);
        EXPECT_FALSE(GEncryptionLayer::HasBIOMethods());
        EXPECT_EQ(GFLib::GetStartCount(), 0);
        EXPECT_FALSE(GOFontFileManager::Exists());
        EXPECT_FALSE(GOTraversalContext::IsInitialized());
        EXPECT_EQ(GOCalculatorNames::Count(), 0u);
        EXPECT_EQ(GOGraphicState::GetDefault(), nullptr);
        EXPECT_EQ(GOScratchDoc::GetDocument(), nullptr);
        EXPECT_EQ(GOPathSupport::GetInstance(), nullptr);
        EXPECT_EQ(GOObjectFactory::GetInstance(), nullptr);
        EXPECT_FALSE(GOObjectImpFactory::HasInstance());
        EXPECT_FALSE(GAGetScratchDoc().IsValid());
        EXPECT_FALSE(GOXMPToolkit::IsStarted());
    }
};

TEST_F(GOLibTest, StartsInOrderAndStopsInReverse) {
    ASSERT_TRUE(GOLib::Initialize());
    EXPECT_EQ(calls, kStarts);
    EXPECT_EQ(GOLib::GetStartCount(), 1);
    EXPECT_NE(GOScratchDoc::GetDocument(), nullptr);
    EXPECT_NE(GOPathSupport::GetInstance(), nullptr);
    EXPECT_NE(GOObjectFactory::GetInstance(), nullptr);
    EXPECT_NE(GOGraphicState::GetDefault(), nullptr);
    EXPECT_GE(GOCalculatorNames::Find("roll"), 0);
    // The public-key layer's start: its BIO methods and message table.
    EXPECT_TRUE(GEncryptionLayer::HasBIOMethods());
    EXPECT_EQ(GStringFileManager::GetString(10003), GString("Unsupported algorithm"));
    // The scratch document counts one wrapper of the object layer's.
    EXPECT_EQ(GODocument::GetWrapperCount(GAGetScratchDoc()), 1);

    // A second start and its stop change only the count.
    calls.clear();
    EXPECT_TRUE(GOLib::Initialize());
    EXPECT_EQ(GOLib::GetStartCount(), 2);
    GOLib::Terminate();
    EXPECT_TRUE(calls.empty());
    EXPECT_NE(GOScratchDoc::GetDocument(), nullptr);

    GOLib::Terminate();
    EXPECT_EQ(calls, kStops);
    ExpectAllStopped();

    // A new start makes new singletons.
    calls.clear();
    ASSERT_TRUE(GOLib::Initialize());
    EXPECT_NE(GOScratchDoc::GetDocument(), nullptr);
    GOLib::Terminate();
    ExpectAllStopped();
}

TEST_F(GOLibTest, AFailedStartUndoesExactlyTheStepsDone) {
    struct Case {
        const char* step;
        std::vector<std::string> undone;
    };
    const std::vector<Case> cases = {
        {"GJPXLib::Initialize", {"GBaseLib::Terminate"}},
        {"GDCTLib::Initialize", {"GJPXLib::Terminate", "GBaseLib::Terminate"}},
        {"GfmModuleInit", {"GDCTLib::Terminate", "GJPXLib::Terminate", "GBaseLib::Terminate"}},
        {"GCryptLib::Initialize",
         {"GfmModuleTerm", "GDCTLib::Terminate", "GJPXLib::Terminate", "GBaseLib::Terminate"}},
        // The XML preset module starts whatever the object layer gave.
        {"GALib::Initialize",
         {"GxfLib::Initialize", "GxfLib::Terminate", "GCryptLib::Terminate", "GfmModuleTerm",
          "GDCTLib::Terminate", "GJPXLib::Terminate", "GBaseLib::Terminate"}},
        {"GxfLib::Initialize",
         {"GALib::Terminate", "GCryptLib::Terminate", "GfmModuleTerm", "GDCTLib::Terminate",
          "GJPXLib::Terminate", "GBaseLib::Terminate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        calls.clear();
        failing = c.step;
        EXPECT_FALSE(GOLib::Initialize());
        std::vector<std::string> expected;
        for (const std::string& start : kStarts) {
            expected.push_back(start);
            if (start == c.step) break;
        }
        expected.insert(expected.end(), c.undone.begin(), c.undone.end());
        EXPECT_EQ(calls, expected);
        ExpectAllStopped();
    }
    // The engine still starts afterwards.
    failing.clear();
    ASSERT_TRUE(GOLib::Initialize());
    GOLib::Terminate();
    ExpectAllStopped();
}

TEST_F(GOLibTest, AnXmpStartFailureUndoesEveryStepAndRaises) {
    failing = "GOXMPToolkit::Initialize";
    EXPECT_EQ(testsupport::CodeOf([] { GOLib::Initialize(); }), GOExceptionCode::kXMPInitialize);
    std::vector<std::string> expected = kStarts;
    // Every stop but the toolkit's, last started first: the default state
    // went up after the singletons, so it goes first.
    expected.push_back("GOGraphicState::DestroyDefault");
    expected.push_back("GOLib::ReleaseSingletons");
    expected.insert(expected.end(), kStops.begin() + 3, kStops.end());
    EXPECT_EQ(calls, expected);
    ExpectAllStopped();
}

TEST_F(GOLibTest, TheXmpToolkitCountsItsStarts) {
    ASSERT_TRUE(GOLib::Initialize());
    // The start-up's own start beside the engine's.
    ASSERT_TRUE(xmp_init());
    GOLib::Terminate();
    XmpPtr packet = xmp_new_empty();
    ASSERT_NE(packet, nullptr);
    EXPECT_TRUE(xmp_set_property(packet, "http://purl.org/dc/elements/1.1/", "format", "application/pdf", 0));
    xmp_free(packet);
    xmp_terminate();
}

// The prefix the toolkit knows for a namespace URI; empty when none.
std::string PrefixOf(const GOXMPNamespace& ns) {
    XmpStringPtr prefix = xmp_string_new();
    std::string found;
    if (xmp_namespace_prefix(ns.uri, prefix)) found = xmp_string_cstr(prefix);
    xmp_string_free(prefix);
    return found;
}

TEST_F(GOLibTest, TheXmpToolkitStartsAtTheFirstPacketAndStopsWithTheEngine) {
    // Outside the engine's start a packet's need starts nothing.
    GOXMPToolkit::Require();
    EXPECT_FALSE(GOXMPToolkit::IsStarted());
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(GOLib::Initialize());
        EXPECT_FALSE(GOXMPToolkit::IsStarted());
        {
            GOXMPMetadata metadata;
            EXPECT_TRUE(GOXMPToolkit::IsStarted());
            // The namespaces the engine adds are known from then on.
            EXPECT_EQ(PrefixOf(GOXMPNamespaces::kPDFUA), "pdfuaid:");
            EXPECT_EQ(PrefixOf(GOXMPNamespaces::kPDFVT), "pdfvtid:");
            metadata.SetPacket(GBuffer(
                "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:format>application/pdf</dc:format>"
                "</rdf:Description></rdf:RDF></x:xmpmeta>"));
            GBuffer format;
            EXPECT_EQ(metadata.GetProperty(GOXMPNamespaces::kDC, "format", format), kGOXMPFound);
            EXPECT_EQ(format, GBuffer("application/pdf"));
        }
        // A second packet does not start it again; the stop ends it.
        GOXMPToolkit::Require();
        GOLib::Terminate();
        ExpectAllStopped();
    }
}

TEST_F(GOLibTest, ConcurrentFirstPacketsStartTheXmpToolkitOnce) {
    ASSERT_TRUE(GOLib::Initialize());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back([] { GOXMPToolkit::Require(); });
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(GOXMPToolkit::IsStarted());
    GOLib::Terminate();
    // One stop ended the engine's one start: the toolkit's own count is
    // back where it was, so a fresh start of it is its first again.
    ExpectAllStopped();
    ASSERT_TRUE(xmp_init());
    EXPECT_EQ(PrefixOf(GOXMPNamespaces::kPDFUA), "");
    xmp_terminate();
}

TEST_F(GOLibTest, InitializeToolkitRegistersTheFourNamespaces) {
    ASSERT_TRUE(GOLib::Initialize());
    // A started engine that read no metadata has not started the toolkit:
    // a start of its own finds none of the engine's namespaces.
    EXPECT_FALSE(GOXMPToolkit::IsStarted());
    ASSERT_TRUE(xmp_init());
    EXPECT_EQ(PrefixOf(GOXMPNamespaces::kPDFVT), "");
    xmp_terminate();

    GOXMPMetadata::InitializeToolkit();
    EXPECT_TRUE(GOXMPToolkit::IsStarted());
    EXPECT_EQ(PrefixOf(GOXMPNamespaces::kPDFVT), "pdfvtid:");
    EXPECT_EQ(PrefixOf(GOXMPNamespaces::kXML), "xml:");
    EXPECT_EQ(PrefixOf(GOXMPNamespaces::kPDFE), "pdfe:");
    EXPECT_EQ(PrefixOf(GOXMPNamespaces::kPDFUA), "pdfuaid:");
    // Started once: the one stop of the engine ends it.
    GOXMPMetadata::InitializeToolkit();
    GOLib::Terminate();
    ExpectAllStopped();
    ASSERT_TRUE(xmp_init());
    EXPECT_EQ(PrefixOf(GOXMPNamespaces::kPDFUA), "");
    xmp_terminate();
}

TEST_F(GOLibTest, AToolkitThatDoesNotStartFailsTheFirstXmpObject) {
    struct Case {
        const char* name;
        GOXMPToolkit::Fault fault;
        int32_t index;
    };
    const Case cases[] = {
        {"start", GOXMPToolkit::kStartFails, 0},      {"pdfvtid", GOXMPToolkit::kRegisterFails, 0},
        {"xml", GOXMPToolkit::kRegisterFails, 1},     {"pdfe", GOXMPToolkit::kRegisterFails, 2},
        {"pdfuaid", GOXMPToolkit::kRegisterFails, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(GOLib::Initialize());
        GOXMPToolkit::SetFault(c.fault, c.index);
        EXPECT_EQ(testsupport::CodeOf([] { GOXMPMetadata metadata; }), GOExceptionCode::kXMPInitialize);
        GOXMPToolkit::SetFault(GOXMPToolkit::kNoFault);
        // The engine stays started, and the toolkit kept no namespace.
        EXPECT_EQ(GOLib::GetStartCount(), 1);
        EXPECT_FALSE(GOXMPToolkit::IsStarted());
        ASSERT_TRUE(xmp_init());
        // The XML namespace is the toolkit's own.
        for (const GOXMPNamespace* ns :
             {&GOXMPNamespaces::kPDFVT, &GOXMPNamespaces::kPDFE, &GOXMPNamespaces::kPDFUA})
            EXPECT_EQ(PrefixOf(*ns), "") << ns->prefix;
        xmp_terminate();
        // Without the fault the next object starts it.
        { GOXMPMetadata metadata; }
        EXPECT_TRUE(GOXMPToolkit::IsStarted());
        GOLib::Terminate();
        ExpectAllStopped();
    }
}

TEST_F(GOLibTest, AFailedToolkitStopStillStopsTheEngine) {
    ASSERT_TRUE(GOLib::Initialize());
    { GOXMPMetadata metadata; }
    calls.clear();
    GOXMPToolkit::SetFault(GOXMPToolkit::kStopFails);
    EXPECT_EQ(testsupport::CodeOf([] { GOLib::Terminate(); }), GOExceptionCode::kXMPTerminate);
    GOXMPToolkit::SetFault(GOXMPToolkit::kNoFault);
    EXPECT_EQ(calls, kStops);
    ExpectAllStopped();
    // The next start is a clean one.
    ASSERT_TRUE(GOLib::Initialize());
    { GOXMPMetadata metadata; }
    GOLib::Terminate();
    ExpectAllStopped();
}

TEST_F(GOLibTest, TheToolkitOutlivesTheEngineWhileTheStartUpHoldsItsStart) {
    ASSERT_TRUE(xmp_init());
    ASSERT_TRUE(GOLib::Initialize());
    { GOXMPMetadata metadata; }
    EXPECT_TRUE(GOXMPToolkit::IsStarted());
    GOLib::Terminate();
    ExpectAllStopped();
    XmpPtr packet = xmp_new_empty();
    ASSERT_NE(packet, nullptr);
    EXPECT_TRUE(xmp_set_property(packet, "http://purl.org/dc/elements/1.1/", "format", "application/pdf", 0));
    xmp_free(packet);
    // The namespaces stay with the start that is left.
    EXPECT_EQ(PrefixOf(GOXMPNamespaces::kPDFUA), "pdfuaid:");
    xmp_terminate();
}

TEST_F(GOLibTest, TheStartRegistersTheEnginesTexts) {
    ASSERT_TRUE(GOLib::Initialize());
    EXPECT_EQ(GSimpleException(1122100).GetMessageText(),
              GString("Document permissions don't allow modifying document"));
    EXPECT_EQ(GSimpleException(1122101).GetMessageText(),
              GString("Document permissions don't allow modifying annotations"));
    EXPECT_EQ(GSimpleException(1130610).GetMessageText(), GString("Untitled %1"));
    GOLib::Terminate();
}

TEST_F(GOLibTest, GeneratorSettingsKeepTheirDefaultsUntilSet) {
    EXPECT_EQ(GOLib::GetContentChunkSize(), 10000000);
    EXPECT_EQ(GOLib::GetSaveNestingLimit(), 20);
    EXPECT_FALSE(GOLib::GetFirstGeneratorFlag());
    EXPECT_FALSE(GOLib::GetSecondGeneratorFlag());
}

}  // namespace

namespace {

std::string NameOf(const GPathName& file) {
    const GBuffer native = file.GetNativeBytes();
    const std::string path(native.GetData(), static_cast<size_t>(native.GetLength()));
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

// A start of the engine, after a process was killed while it saved, removes
// what that process staged in the temporary folder and undoes its
// interrupted append there; the staged files of live processes (this one and
// another that waits meanwhile) and every other item stay as they were.
TEST_F(GOLibTest, AStartRemovesWhatAKilledSaveLeftInTheTemporaryFolder) {
    filetest::TempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    GFileSystem::SetSpecialFolder(GFileSystem::kTempFolder, folder.Path());
    const std::string doc = folder.Native("doc.pdf");
    const std::string original(20000, 'p');
    filetest::WriteFile(doc, original);
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        std::vector<GTempFileGuard> staged;
        for (const char* prefix : {"Orv_NewDoc_", "Orv_xRefUpdate_", "Orv_Update_", "Orv_SavingLinearized_"})
            staged.push_back(GTempFileGuard::CreateStaged(folder.Path(), prefix));
        PUNIXSafeSave::Append append;
        const std::string update(3000, 'u');
        if (append.Open(doc, PUNIXSafeSave::Options()) || append.Begin(6000) ||
            append.Write(update.data(), update.size()))
            ::_exit(1);
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // A live process stages files of the same pattern and waits until the
    // start is over; it tells their names through one pipe and waits on the
    // other.
    int told[2];
    int release[2];
    ASSERT_EQ(::pipe(told), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t live = ::fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        ::close(told[0]);
        ::close(release[1]);
        std::string names;
        for (const char* prefix : {"Orv_NewDoc_", "Orv_xRefUpdate_"})
            names += NameOf(GTempFileGuard::CreateStaged(folder.Path(), prefix).Release()) + '\n';
        if (::write(told[1], names.data(), names.size()) != static_cast<ssize_t>(names.size())) ::_exit(1);
        ::close(told[1]);
        char byte = 0;
        ::_exit(::read(release[0], &byte, 1) == 0 ? 0 : 1);
    }
    ::close(told[1]);
    ::close(release[0]);
    std::string liveNames;
    char buffer[512];
    for (ssize_t got; (got = ::read(told[0], buffer, sizeof buffer)) > 0;)
        liveNames.append(buffer, static_cast<size_t>(got));
    ::close(told[0]);
    std::vector<std::string> expected = {"doc.pdf"};
    for (size_t at = 0, end; (end = liveNames.find('\n', at)) != std::string::npos; at = end + 1)
        expected.push_back(liveNames.substr(at, end - at));
    ASSERT_EQ(expected.size(), 3u);
    const GTempFileGuard own = GTempFileGuard::CreateStaged(folder.Path(), "Orv_NewDoc_");
    const std::string ownName = NameOf(own.GetPath());
    expected.push_back(ownName);
    const std::vector<std::string> others = {"Orv_NewDoc_notes.pdf", "Orv_Update_12345", "job.xml"};
    for (const std::string& name : others) filetest::WriteFile(folder.Native(name), name);
    expected.insert(expected.end(), others.begin(), others.end());
    std::sort(expected.begin(), expected.end());
    // The killed process's four staged files and its journal, beside all
    // that stays.
    ASSERT_EQ(filetest::Names(folder.Native()).size(), expected.size() + 4 + 1);
    ASSERT_EQ(filetest::ReadFile(doc).size(), original.size() + 3000);

    ASSERT_TRUE(GOLib::Initialize());
    // The engine's scratch document is a new document of this process.
    std::vector<std::string> names = filetest::Names(folder.Native());
    const std::string scratch = PStagedFiles::NameStart(PStagedFiles::kNewDocument);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& name) {
                                   return name.compare(0, scratch.size(), scratch) == 0 && name != ownName;
                               }),
                names.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(filetest::ReadFile(doc) == original);
    for (const std::string& name : others) EXPECT_EQ(filetest::ReadFile(folder.Native(name)), name);
    GOLib::Terminate();
    GFileSystem::RemoveSpecialFolder(GFileSystem::kTempFolder);
    ::close(release[1]);
    ASSERT_EQ(::waitpid(live, &status, 0), live);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
