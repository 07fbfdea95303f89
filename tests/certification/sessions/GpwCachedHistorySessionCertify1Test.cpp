/*
 * Checks that a cached history entry returns the session record at its own array index, keeps it
 * while the document's caches are on, and looks it up anew after a release signal. Records carry
 * plain text, so the content tells which one an entry returned. The signals are sent by hand in
 * the order of a save, so the test can read the entry between them.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/core/GBuffer.h"
#include "base/core/GSignal.h"
#include "certification/sessions/GpwCachedHistorySessionCertify1.h"
#include "certification/sessions/GpwSessionManager.h"
#include "certification/sessions/GpwVersion1Data.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAStream.h"
#include "support/KP2DocTestSupport.h"

namespace {

class GpwCachedHistorySessionCertify1Test : public KP2DocTest {
protected:
    GpwCachedHistorySessionCertify1Test() : KP2DocTest("vandrel-cachedhist") {}
    void SetUp() override { KP2DocTest::SetUp(); }
    void TearDown() override { KP2DocTest::TearDown(); }
    // The last argument is the same 16 bytes for every record, so only the payload tells two
    // records apart.
    static GAStream Record(GADoc& doc, const char* text) {
        const GArray<GAFilter> none;
        return GpwVersion1Data::AppendSessionStream(doc, GBuffer(text), none, GBuffer("0123456789abcdef"));
    }
    // Gives "" for an invalid or non-stream object. An empty stream would give "" too, which is
    // why absence is tested with IsValid() instead.
    static std::string Bytes(const GAObject& record) {
        if (!record.IsValid() || record.GetType() != kGAStreamType) return "";
        GBuffer data;
        GAStream(record).GetData(data);
        return std::string(data.GetData(), static_cast<size_t>(data.GetLength()));
    }
};

// An entry keeps its record while the document's caches are on, and finds
// the record at its index again once a save emptied them.
TEST_F(GpwCachedHistorySessionCertify1Test, FindsTheRecordByIndexAfterTheCachesWereEmptied) {
    GADoc doc;
    doc.Open();
    {
        // This block ends the manager and the entries before doc.Close().
        GpwSessionManager manager(doc, 0);
        Record(doc, "first");
        Record(doc, "second");
        GRef<GpwCachedHistorySessionCertify1> entry = GpwCachedHistorySessionCertify1::Make(doc, manager, 1);
        GRef<GpwCachedHistorySessionCertify1> beyond = GpwCachedHistorySessionCertify1::Make(doc, manager, 2);
        EXPECT_EQ(Bytes(entry->GetRecord()), "second");
        EXPECT_FALSE(beyond->GetRecord().IsValid());
        // The array changes under the entry: the kept record stays until
        // the caches are emptied, as by a save (705, then 706).
        GAArray sessions = manager.GetV1SessionsArray();
        // Removing index 1 leaves only "first", so the next append lands at index 1 again, now as
        // "third".
        sessions.Remove(1);
        Record(doc, "third");
        EXPECT_EQ(Bytes(entry->GetRecord()), "second");
        GASendDocSignal(GADocSignal::kReleaseObjects, doc);
        EXPECT_EQ(Bytes(entry->GetRecord()), "third") << "read anew while the save runs";
        GASendDocMessage(GADocSignal::kDidSave, GADocDidSaveMessage{doc, 0, false});
        EXPECT_EQ(Bytes(entry->GetRecord()), "third");
        // Without the array the record is gone.
        GpwVersion1Data::FindWorkflowDict(doc).Remove(GName("Sessions"));
        // The entry was read after the last save and may hold "third" again, so the caches are
        // emptied once more.
        GASendDocSignal(GADocSignal::kReleaseObjects, doc);
        GASendDocMessage(GADocSignal::kDidSave, GADocDidSaveMessage{doc, 0, false});
        EXPECT_FALSE(entry->GetRecord().IsValid());
        EXPECT_EQ(entry->GetIndex(), 1);
    }
    doc.Close();
}

}  // namespace
