#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HistoryFixtureSupport.h"
#include "base/core/GArray.h"
#include "base/core/GString.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/sessions/GpwActiveSession.h"
#include "certification/sessions/GpwActiveSessionCertify1.h"
#include "certification/sessions/GpwHistorySession.h"
#include "certification/sessions/GpwHistorySessionCertify1.h"
#include "certification/sessions/GpwHistorySessionCertify2.h"
#include "certification/sessions/GpwSessionManager.h"
#include "certification/sessions/GpwVersion1Data.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "support/ClassicPdf.h"
#include "support/PdfDocTestSupport.h"

namespace {

class GpwSessionManagerLoadingTest : public PdfDocTest {
protected:
    GpwSessionManagerLoadingTest() : PdfDocTest("sesload") {}
    void SetUp() override {
        PdfDocTest::SetUp();
        KP2::Toolkit::Initialize();
    }
    void TearDown() override {
        KP2::Toolkit::Terminate();
        PdfDocTest::TearDown();
    }

    // Kind and state of every session, oldest first: "H1" a history session
    // in the workflow, "U2" an unknown stretch edited outside, "A1" the open
    // session.
    static std::string Describe(const GpwSessionManager& manager) {
        std::string out;
        for (const auto& session : manager.GetSessions()) {
            if (!out.empty()) out += ' ';
            const bool active = session.get() == static_cast<GpwSession*>(manager.GetActiveSession());
            const bool history = dynamic_cast<GpwHistorySession*>(session.get()) != nullptr;
            out += active ? 'A' : history ? 'H' : 'U';
            out += std::to_string(static_cast<int>(session->GetState()));
        }
        return out;
    }
};

// A version-1 record in memory: a session file with the times given
// (empty: none) and a stamp over length bytes.
struct V1Record {
    int64_t length;
    const char* start;
    const char* end;
};
// A version-2 session: its start byte and times (empty: none).
struct V2Record {
    int64_t startByte;
    const char* start;
    const char* end;
};

std::string SessionFile(const V1Record& record) {
    std::string dict = "<< /Version 1 /DocState 1";
    if (*record.start) dict += std::string(" /StartTime /") + record.start;
    if (*record.end) dict += std::string(" /EndTime /") + record.end;
    return ClassicPdf({"<< /Type /Catalog /Pages 2 0 R /ProvenateWF 3 0 R >>",
                       "<< /Type /Pages /Kids [] /Count 0 >>", dict + " >>"},
                      "1.4");
}

std::tm Tm(const char* text) {
    std::tm time{};
    if (*text)
        std::sscanf(text, "D:%4d%2d%2d%2d%2d%2d", &time.tm_year, &time.tm_mon, &time.tm_mday, &time.tm_hour,
                    &time.tm_min, &time.tm_sec);
    if (*text) {
        time.tm_year -= 1900;
        time.tm_mon -= 1;
    }
    return time;
}

// The merge entries oldest first: "r<revision>", "a<version-1 index>",
// "b<version-2 index>", joined by "+", entries by blanks.
std::string Entries(const std::vector<GpwSessionManager::MergeEntry>& entries) {
    std::string out;
    for (const auto& entry : entries) {
        std::string item;
        auto add = [&](char kind, int32_t index) {
            if (index < 0) return;
            item += (item.empty() ? "" : "+") + std::string(1, kind) + std::to_string(index);
        };
        add('r', entry.revision);
        add('a', entry.v1);
        add('b', entry.v2);
        out += (out.empty() ? "" : " ") + item;
    }
    return out;
}

TEST_F(GpwSessionManagerLoadingTest, RevisionsAndBothRecordsMergeWithinSixBytes) {
    struct Case {
        const char* name;
        std::vector<int64_t> revisions;
        std::vector<V1Record> v1;
        std::vector<V2Record> v2;
        const char* entries;
    } cases[] = {
        {"records of the last two revisions",
         {100, 200, 300},
         {{200, "", ""}, {300, "", ""}},
         {},
         "r0 r1+a0 r2+a1"},
        {"six bytes off still pairs", {100, 206}, {{200, "", ""}}, {}, "r0 r1+a0"},
        {"seven do not", {100, 207}, {{200, "", ""}}, {}, "a0 r0 r1"},
        {"below by six", {100, 194}, {{200, "", ""}}, {}, "r0 r1+a0"},
        {"a stretch between records",
         {100, 200, 300, 400},
         {{200, "", ""}, {400, "", ""}},
         {},
         "r0 r1+a0 r2 r3+a1"},
        {"version 2 from byte 0 pairs with revision 0", {100}, {}, {{0, "", ""}}, "r0+b0"},
        {"version 2 starts where its revision starts", {100, 200}, {}, {{100, "", ""}}, "r0 r1+b0"},
        {"both records join when their start times agree",
         {100, 200},
         {{200, "D:20240102030405Z", ""}},
         {{100, "D:20240102030405Z", ""}},
         "r0 r1+a0+b0"},
        {"start times that differ keep them apart",
         {100, 200},
         {{200, "D:20240102030405Z", ""}},
         {{100, "D:20240102030406Z", ""}},
         "b0 r0 r1+a0"},
        {"no revisions: ordered by start times",
         {},
         {{0, "D:20240101000000Z", ""}, {0, "D:20240103000000Z", ""}},
         {{0, "D:20240102000000Z", ""}},
         "a0 b0 a1"},
        {"no revisions: by end times; untimed starts agree and join",
         {},
         {{0, "", "D:20240101000000Z"}},
         {{0, "", "D:20240102000000Z"}},
         "a0+b0"},
        {"by bytes: a start byte at an earlier version-1 length is older",
         {},
         {{500, "D:20240101000000Z", ""}, {900, "D:20240103000000Z", ""}},
         {{500, "", ""}},
         "b0 a0 a1"},
        {"by bytes: a start byte just before the newest length is newer",
         {},
         {{900, "D:20240101000000Z", ""}},
         {{893, "", ""}},
         "a0 b0"},
    };
    const std::string path =
        Write("empty.pdf",
              ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GADoc doc(filetest::P(path));
        for (const V1Record& record : c.v1) {
            GBuffer stamp(std::string(12, '\x5a').c_str());
            for (int shift = 24; shift >= 0; shift -= 8) {
                const char byte = static_cast<char>((record.length >> shift) & 0xFF);
                stamp.Append(&byte, 1);
            }
            GpwVersion1Data::AppendSessionStream(doc, GBuffer(SessionFile(record).c_str()),
                                                 GArray<GAFilter>(), stamp);
        }
        KP2::Root container;
        for (const V2Record& record : c.v2) {
            KP2::Session* session = container.StartSession(false);
            session->SetStartByte(record.startByte);
            session->SetStartTime(Tm(record.start));
            container.EndSession();
            session->SetEndTime(Tm(record.end));
        }
        GpwSessionManager manager(doc, 0);
        GpwSessionManager::HistoryLists lists;
        manager.CollectHistorySessions(lists);
        ASSERT_EQ(lists.v1.size(), c.v1.size());
        lists.revisions.SetSize(0);
        for (int64_t end : c.revisions) lists.revisions.Append(end);
        lists.v2.clear();
        for (KP2::Session* session : container.GetSessions())
            lists.v2.push_back(std::make_unique<GpwHistorySessionCertify2>(doc, session));
        EXPECT_EQ(Entries(manager.MergeHistory(lists)), c.entries);
        doc.Close();
    }
}

TEST_F(GpwSessionManagerLoadingTest, SavesAreReadBackAsHistorySessions) {
    const std::string path =
        Write("plain.pdf",
              ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}));
    {
        GADoc doc(filetest::P(path));
        GpwSessionManager manager(doc, 0);
        EXPECT_EQ(Describe(manager), "U0 U0");
        manager.StartCertification();
        EXPECT_EQ(Describe(manager), "U0 A1");
        for (int save = 0; save < 3; ++save) {
            SCOPED_TRACE(save);
            doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
            EXPECT_NE(manager.GetActiveSession(), nullptr);
        }
        EXPECT_EQ(Describe(manager), "U0 H1 H1 H1 A1");
        doc.Close();
    }
    GADoc doc(filetest::P(path));
    GpwSessionManager manager(doc, 0);
    EXPECT_EQ(Describe(manager), "U0 H1 H1 H1 A1");
    EXPECT_EQ(manager.GetFirstUnrecordedRevision(), -1);
    EXPECT_TRUE(manager.AreChecksumsVerified());
    doc.Close();
}

}  // namespace
