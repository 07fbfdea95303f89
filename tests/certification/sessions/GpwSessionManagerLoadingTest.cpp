/*
 * Checks how GpwSessionManager rebuilds a document's session history when it loads a file, and
 * what it records on later saves. The tests build small PDFs, by hand or through real saves, open
 * them with a GADoc, put a manager on it and compare the resulting list of sessions, written as
 * short text, with the expected one. The merge test goes one level lower: it fills the lists of
 * revisions, version-1 records and version-2 sessions itself and reads the merged entries. Others
 * change bytes, append a foreign revision, take over another document's history or save in full,
 * then look at the records in the file or in memory. A manager has to exist on the document before
 * a save, since it is the save that turns its open session into a history session.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HistoryFixtureSupport.h"
#include "base/core/GArray.h"
#include "base/core/GString.h"
#include "base/io/GEncoding.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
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
#include "support/KP2DocTestSupport.h"

namespace {

// Describe gives the tests one string to compare, so a wrong count, order, kind or state of
// sessions shows in a single failure text.
class GpwSessionManagerLoadingTest : public KP2DocTest {
protected:
    GpwSessionManagerLoadingTest() : KP2DocTest("sesload") {}
    void SetUp() override { KP2DocTest::SetUp(); }
    void TearDown() override { KP2DocTest::TearDown(); }

    // Kind and state of every session, oldest first: "H1" a history session
    // in the workflow, "U2" an unknown stretch edited outside, "A1" the open
    // session.
    static std::string Describe(const GpwSessionManager& manager) {
        std::string out;
        for (const auto& session : manager.GetSessions()) {
            if (!out.empty()) out += ' ';
            // The open session is tested first and by address, cast to the base type so that both
            // pointers compare as the same type. Before StartCertification the active session is
            // null, so the last entry of the list comes out as 'U', as in "U0 U0".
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
    // Goes into the stamp and not into the session file. It is written as four bytes, so values
    // have to fit in 32 bits.
    int64_t length;
    // Must not be null: the helpers look at the first character to tell an empty time from a given
    // one.
    const char* start;
    const char* end;
};
// A version-2 session: its start byte and times (empty: none).
struct V2Record {
    // In the merge this is compared with the place where a revision starts, which is the end of
    // the revision before it, or 0 for the first.
    int64_t startByte;
    const char* start;
    const char* end;
};

// Builds the small PDF that a version-1 record carries as its stream. An empty time leaves its key
// out altogether, and a given one is written as a name, such as /StartTime /D:20240102030405Z.
// Object 3, which the catalog refers to, is the dictionary that holds the values.
std::string SessionFile(const V1Record& record) {
    std::string dict = "<< /Version 1 /DocState 1";
    if (*record.start) dict += std::string(" /StartTime /") + record.start;
    if (*record.end) dict += std::string(" /EndTime /") + record.end;
    return ClassicPdf({"<< /Type /Catalog /Pages 2 0 R /ProvenateWF 3 0 R >>",
                       "<< /Type /Pages /Kids [] /Count 0 >>", dict + " >>"},
                      "1.4");
}

// Turns a date text into broken-down time; an empty text gives a tm with every field zero, which
// the cases use for "no time". The trailing Z is not read.
std::tm Tm(const char* text) {
    std::tm time{};
    if (*text)
        std::sscanf(text, "D:%4d%2d%2d%2d%2d%2d", &time.tm_year, &time.tm_mon, &time.tm_mday, &time.tm_hour,
                    &time.tm_min, &time.tm_sec);
    if (*text) {
        // A tm counts years from 1900 and months from 0, so "D:20240102..." becomes year 124,
        // month 0, day 2. The shift is left out for an empty text, which would otherwise turn into
        // year -1900 instead of staying all zero.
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
            // A negative index means that the entry has no part of this kind, so nothing is
            // written for it.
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

// A version-1 record is matched by its length against the end of a revision, a version-2 session
// by its start byte against the start of one. With length 200, ends at 206 and 194 are six away
// and pair, while 207 is seven away and leaves "a0" on its own. When both records fit the same
// revision, their start times decide: 03:04:05 on both sides gives "r1+a0+b0", but one second of
// difference keeps a0 and puts b0 in an entry of its own.
TEST_F(GpwSessionManagerLoadingTest, RevisionsAndBothRecordsMergeWithinSixBytes) {
    struct Case {
        const char* name;
        // End offsets of the revisions, oldest first. The last four cases leave the list empty, so
        // the order has to come from times or from byte positions alone.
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
    // One plain file serves all cases. Its real revision does not matter, because the list of
    // revision ends is replaced before the merge.
    const std::string path =
        Write("empty.pdf",
              ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GADoc doc(filetest::P(path));
        for (const V1Record& record : c.v1) {
            // The stamp is 16 bytes: 12 filler bytes, then the length with its highest byte first,
            // so 300 ends in 00 00 01 2C. The length bytes are appended one at a time with an
            // explicit count because they can be zero, which would end a C string early.
            GBuffer stamp(std::string(12, '\x5a').c_str());
            for (int shift = 24; shift >= 0; shift -= 8) {
                const char byte = static_cast<char>((record.length >> shift) & 0xFF);
                stamp.Append(&byte, 1);
            }
            GpwVersion1Data::AppendSessionStream(doc, GBuffer(SessionFile(record).c_str()),
                                                 GArray<GAFilter>(), stamp);
        }
        // Declared before the lists, and so destroyed after them: the version-2 parts made further
        // down are built on pointers to this container's sessions.
        KP2::Root container;
        for (const V2Record& record : c.v2) {
            KP2::Session* session = container.StartSession(false);
            session->SetStartByte(record.startByte);
            session->SetStartTime(Tm(record.start));
            container.EndSession();
            // Set after EndSession, so that the time of the case is the last one written to the
            // session.
            session->SetEndTime(Tm(record.end));
        }
        GpwSessionManager manager(doc, 0);
        GpwSessionManager::HistoryLists lists;
        // The version-1 parts come from the streams appended to the document above, so this step
        // also checks that every appended record is found. The other two lists are then
        // overwritten with the values of the case.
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

// Three incremental saves have to give three history sessions between the original document and
// the open session, first in the manager that saw the saves and then in a new one that reads the
// file afresh.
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
            // A save closes the open session and the manager starts the next by itself, with no
            // further call to StartCertification.
            EXPECT_NE(manager.GetActiveSession(), nullptr);
        }
        EXPECT_EQ(Describe(manager), "U0 H1 H1 H1 A1");
        doc.Close();
    }
    GADoc doc(filetest::P(path));
    GpwSessionManager manager(doc, 0);
    EXPECT_EQ(Describe(manager), "U0 H1 H1 H1 A1");
    // -1 stands for no unrecorded revision: every revision after the original document has its
    // record.
    EXPECT_EQ(manager.GetFirstUnrecordedRevision(), -1);
    EXPECT_TRUE(manager.AreChecksumsVerified());
    doc.Close();
}

GString Text(const GAString& value) {
    GString text;
    value.GetText(text);
    return text;
}

// Where the key name stands in text as a whole name; npos when not there.
size_t FindName(const std::string& text, const std::string& name, size_t from = 0) {
    for (size_t at = text.find(name, from); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        if (end >= text.size() || !std::isalnum(static_cast<unsigned char>(text[end]))) return at;
    }
    return std::string::npos;
}

// Every dictionary of the file's objects (the text before "stream" or
// "endobj") that holds both keys lists Stamp first; the count of those.
int ExpectStampFirst(const std::string& bytes) {
    int seen = 0;
    // The blank in " obj" keeps "endobj" from matching. The scan goes by text and does not skip
    // stream data.
    for (size_t at = bytes.find(" obj"); at != std::string::npos; at = bytes.find(" obj", at + 4)) {
        // npos is the largest size_t, so the minimum picks whichever end was found, and is npos
        // just when neither was.
        size_t end = std::min(bytes.find("endobj", at), bytes.find("stream", at));
        if (end == std::string::npos) end = bytes.size();
        const std::string body = bytes.substr(at, end - at);
        const size_t stamp = FindName(body, "/Stamp"), changes = FindName(body, "/StampChanges");
        if (stamp == std::string::npos || changes == std::string::npos) continue;
        // Counted so that callers can tell a file whose order is right from one where no
        // dictionary had both keys and nothing was compared.
        ++seen;
        EXPECT_LT(stamp, changes) << body;
    }
    return seen;
}

TEST_F(GpwSessionManagerLoadingTest, HandWrittenHistoriesGiveTheirSessions) {
    struct Case {
        const char* name;
        const char* revisions;
        const char* sessions;
        // Counts the original document as revision 0. In the last case the recorded revision is 1
        // and the empty one after it 2, hence the 2; the middle case gives -1 because the gap
        // there is followed by a record.
        int32_t firstUnrecorded;
    } cases[] = {
        {"records of the last two of three revisions",
         R"({}, {"session": {"docstate": 1}}, {"session": {"docstate": 1}})", "U3 H1 H1 A1", -1},
        {"a revision between two records",
         R"({"session": {"docstate": 1}}, {}, {"session": {"docstate": 1}})", "U3 H1 U2 H1 A1", -1},
        {"a revision after the last record", R"({"session": {"docstate": 1}}, {})", "U3 H1 U2 A1", 2},
    };
    // The hand-written files carry no stamp of the original document, so it
    // is never confirmed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const histtest::Written written = histtest::WriteFixture(
            folder.Native(), "history.pdf", std::string(R"({"revisions": [)") + c.revisions + "]}");
        // An empty path means there is no file to test, and the return ends the whole test, not
        // just this case.
        if (written.path.empty()) return;
        GADoc doc(filetest::P(written.path));
        GpwSessionManager manager(doc, 0);
        EXPECT_EQ(Describe(manager), c.sessions);
        EXPECT_EQ(manager.GetFirstUnrecordedRevision(), c.firstUnrecorded);
        // The original document ends with the last revision before the
        // first record.
        auto* original = dynamic_cast<GpwSessionUnknown*>(manager.GetSession(0));
        ASSERT_NE(original, nullptr);
        // Looks at whether the first entry holds a session. In the first case the '}' of "{}"
        // stands at 1, before "session" at 6, so the original reaches over that empty revision to
        // ends[1]. In the others "session" comes first and the original ends at ends[0]. This
        // copes with at most one empty entry at the front.
        const size_t before =
            std::string(c.revisions).find("session") < std::string(c.revisions).find('}') ? 0 : 1;
        EXPECT_EQ(original->GetLength(), written.ends[before]);
        doc.Close();
    }
}

// A session's stamp covers the file from its first byte to the session's end, so a change spoils
// the session it lies in and every later one but leaves earlier ones alone. The replacements have
// the same length as the text they replace, which keeps the offsets in the cross-reference tables
// and the session ends valid.
TEST_F(GpwSessionManagerLoadingTest, AChangedByteFailsExactlyTheSessionsWhosePrefixHoldsIt) {
    const histtest::Written written = histtest::WriteFixture(
        folder.Native(), "two.pdf",
        R"({"revisions": [{"session": {"docstate": 1}}, {"session": {"docstate": 1}}]})");
    if (written.path.empty()) return;
    const std::string original = filetest::ReadFile(written.path);
    struct Case {
        const char* name;
        size_t at;
        const char* from;
        const char* to;
        const char* sessions;
    } cases[] = {
        {"untouched", 0, "", "", "U3 H1 H1 A1"},
        // The last catalog lies in the second session's revision only.
        {"in the last revision", original.rfind("0 R >> >>"), "0 R >> >>", "0 R>>  >>", "U3 H1 H3 A1"},
        {"in the original revision", original.find("[0 0 200 200]"), "[0 0 200 200]", "[0 0 200 201]",
         "U3 H3 H3 A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = original;
        // Stops here if the text to change was not found, since replace would throw on npos. The
        // untouched case replaces nothing with nothing at offset 0.
        ASSERT_NE(c.at, std::string::npos);
        bytes.replace(c.at, std::string(c.from).size(), c.to);
        const std::string path = Write("changed.pdf", bytes);
        GADoc doc(filetest::P(path));
        GpwSessionManager manager(doc, 0);
        EXPECT_EQ(Describe(manager), c.sessions);
        doc.Close();
    }
}

// Objects 3 and 4 both name StampChanges before Stamp on purpose. A full save to another file
// writes them again, and there Stamp has to come first in both.
TEST_F(GpwSessionManagerLoadingTest, ARewriteOfARecordReadWithStampChangesFirstPutsStampFirst) {
    // The session file must be complete before the record is put together, because its size goes
    // into the stream's Length.
    const std::string sessionFile = SessionFile({0, "D:20240102030405Z", "D:20240102040506Z"});
    const std::string path = Write(
        "order.pdf",
        ClassicPdf(
            {"<< /Type /Catalog /Pages 2 0 R /VQTR:Orvanta << /ProvenateWF 3 0 R >> >>",
             "<< /Type /Pages /Kids [] /Count 0 >>",
             "<< /StampChanges 5 0 R /Version 1 /Sessions [4 0 R] /Stamp [" + std::string(60, ' ') + "] >>",
             "<< /StampChanges [<< /Type /Version /OldMajor 1 /OldMinor 3 >>] /Version 1 /Stamp <" +
                 std::string(32, '7') + "> /Length " + std::to_string(sessionFile.size()) + " >>\nstream\n" +
                 sessionFile + "\nendstream",
             "[]"}));
    const std::string target = folder.Native("whole.pdf");
    {
        GADoc doc(filetest::P(path));
        GpwSessionManager manager(doc, 0);
        // Without the incremental flag the whole document is written out anew, so the old order
        // cannot survive as copied bytes of an earlier revision.
        doc.Save(GADocSaveParams(0, filetest::P(target), 0, 0));
        doc.Close();
    }
    const std::string bytes = filetest::ReadFile(target);
    // The workflow dictionary and the record read with StampChanges first.
    EXPECT_GE(ExpectStampFirst(bytes), 2);
    if (!tooltest::RequireTool("qpdf")) return;
    std::string out;
    EXPECT_TRUE(tooltest::RunTool("qpdf --check '" + target + "' 2>&1", out)) << out;
    const std::string json = tooltest::RunCommand("qpdf --json=2 --json-key=qpdf '" + target + "'");
    // The key has to be there still when another parser reads the file.
    EXPECT_NE(json.find("\"/StampChanges\""), std::string::npos);
}

// The first save writes a record under 1.4; the second, after the change to 1.7, has to note the
// old and the new version in its own record and leave the first record without StampChanges.
TEST_F(GpwSessionManagerLoadingTest, AVersionChangeIsRecordedInTheNewestRecord) {
    const std::string path = Write(
        "v14.pdf",
        ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}, "1.4"));
    {
        GADoc doc(filetest::P(path));
        GpwSessionManager manager(doc, 0);
        manager.StartCertification();
        doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
        manager.SetAlwaysRemoveVersionKey(true);
        doc.SetVersion(1, 7);
        doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
        doc.Close();
    }
    const std::string bytes = filetest::ReadFile(path);
    EXPECT_EQ(bytes.substr(0, 8), "%PDF-1.7");
    // Just the newest record holds both keys, so the count is exactly one.
    EXPECT_EQ(ExpectStampFirst(bytes), 1);
    GADoc doc(filetest::P(path));
    const GAArray sessions = GpwVersion1Data::GetSessions(doc, false);
    ASSERT_TRUE(sessions.IsValid());
    ASSERT_EQ(sessions.GetCount(), 2);
    EXPECT_FALSE(GAStream(sessions.Get(0)).GetDict().Has("StampChanges"));
    const GAArray changes = GAStream(sessions.Get(1)).GetDict().GetArray("StampChanges");
    ASSERT_EQ(changes.GetCount(), 1);
    const GADict change = changes.GetDict(0);
    EXPECT_TRUE(change.GetName("Type") == "Version");
    // Packs major and minor into one number, so version 1.4 reads as 14 and 1.7 as 17.
    EXPECT_EQ(change.GetNumber("OldMajor").GetInt() * 10 + change.GetNumber("OldMinor").GetInt(), 14);
    EXPECT_EQ(change.GetNumber("NewMajor").GetInt() * 10 + change.GetNumber("NewMinor").GetInt(), 17);
    GpwSessionManager manager(doc, 0);
    // The first session still reads as in the workflow, although the header inside its prefix
    // changed from 1.4 to 1.7 after it was saved.
    EXPECT_EQ(Describe(manager), "U0 H1 H1 A1");
    doc.Close();
}

// An update appended by another program: a new revision with no record.
std::string AppendForeignRevision(const std::string& path) {
    // Appends one string object in a classic incremental update. The new object takes the old Size
    // as its number, so nothing existing is replaced, and Size grows by one. The last startxref
    // becomes Prev, which chains the new table to the old ones. The body begins with a line feed,
    // so the object starts at len(data) + 1 while the table starts right after the body. It relies
    // on Size and Root standing as plain text in the file.
    const std::string script = R"(
import re, sys
p = sys.argv[1]
data = open(p, 'rb').read()
prev = int(re.findall(rb'startxref\s+(\d+)', data)[-1])
size = int(re.findall(rb'/Size\s+(\d+)', data)[-1])
root = re.findall(rb'/Root\s+(\d+ \d+) R', data)[-1]
body = b'\n%d 0 obj\n(added elsewhere)\nendobj\n' % size
at = len(data) + 1
xref = len(data) + len(body)
tail = b'xref\n%d 1\n%010d 00000 n \ntrailer\n<< /Size %d /Root %s R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n' % (
    size, at, size + 1, root, prev, xref)
open(p, 'ab').write(body + tail)
)";
    filetest::WriteFile(path + ".py", script);
    std::string out;
    // On failure the tool's output is the result, so the caller's comparison with "" prints it,
    // and the script is left in place.
    if (!tooltest::RunTool("python3 '" + path + ".py' '" + path + "' 2>&1", out)) return out;
    std::filesystem::remove(path + ".py");
    return "";
}

TEST_F(GpwSessionManagerLoadingTest, AnEditOutsideTheWorkflowIsAStretchEditedOutside) {
    if (!tooltest::RequireTool("python3")) return;
    // Version-1 records only: without an audit-trail signature over the
    // file, a version-2 history whose newest stretch has no version-1
    // record counts as broken.
    const std::string path =
        Write("outside.pdf",
              ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}));
    {
        GADoc doc(filetest::P(path));
        GpwSessionManager manager(doc, GpwSessionManager::kRecordVersion1);
        manager.StartCertification();
        doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
        doc.Close();
    }
    ASSERT_EQ(AppendForeignRevision(path), "");
    {
        GADoc doc(filetest::P(path));
        GpwSessionManager manager(doc, GpwSessionManager::kRecordVersion1);
        EXPECT_EQ(Describe(manager), "U0 H1 U2 A1");
        // The original document is revision 0 and the recorded save revision 1, so the foreign
        // update is 2.
        EXPECT_EQ(manager.GetFirstUnrecordedRevision(), 2);
        // The next save gives the stretch a record of its own, made now.
        doc.Save(GADocSaveParams(GADocSaveParams::kIncremental));
        // One save adds two records: H2 for the foreign stretch, then H1 for the session that was
        // open, after which a new session opens.
        EXPECT_EQ(Describe(manager), "U0 H1 H2 H1 A1");
        doc.Close();
    }
    GADoc doc(filetest::P(path));
    GpwSessionManager manager(doc, GpwSessionManager::kRecordVersion1);
    EXPECT_EQ(Describe(manager), "U0 H1 H2 H1 A1");
    // Recording it by name does the same at once.
    manager.RecordExternalSession(GString("Retouched in another program"));
    EXPECT_EQ(Describe(manager), "U0 H1 H2 H1 H2 A1");
    EXPECT_TRUE(doc.IsModified());
    GString comment;
    // The sessions now read U0 H1 H2 H1 H2 A1, so index 4 is the one just recorded, directly
    // before the open session.
    manager.GetSession(4)->GetComment(comment);
    EXPECT_TRUE(comment == GString("Retouched in another program"));
    // The version-1 list leaves out the original document, so its index 3 is the same new record.
    // The open session has to follow on from it, or the chain of records would skip the external
    // edit.
    EXPECT_EQ(manager.GetActiveSession()->GetCertify1().GetPrevious(), manager.GetV1HistorySessions()[3]);
    doc.Close();
}

// The first document stays open throughout, because the take-over works from its manager and is
// done twice, the second time without its last session.
TEST_F(GpwSessionManagerLoadingTest, ATakeOverContinuesTheOtherDocumentsHistory) {
    const std::vector<std::string> plain = {"<< /Type /Catalog /Pages 2 0 R >>",
                                            "<< /Type /Pages /Kids [] /Count 0 >>"};
    const std::string source = Write("a.pdf", ClassicPdf(plain));
    const std::string copy = folder.Native("b.pdf");
    GADoc a(filetest::P(source));
    GpwSessionManager first(a, 0);
    first.StartCertification();
    for (int save = 0; save < 2; ++save) a.Save(GADocSaveParams(GADocSaveParams::kIncremental));
    ASSERT_EQ(Describe(first), "U0 H1 H1 A1");
    {
        // A new document made from the other one.
        GADoc b;
        b.Open();
        GpwSessionManager second(b, 0);
        EXPECT_EQ(Describe(second), "U0 U0");
        second.TakeOverCertification(first);
        EXPECT_EQ(second.GetSourceDocument().GetPathName().GetNativePath(), a.GetPathName().GetNativePath());
        // The other's records, verified there, then one recorded now for the
        // new document's own start.
        std::string states;
        for (GpwHistorySessionCertify1* part : second.GetV1HistorySessions())
            states += std::to_string(static_cast<int>(part->GetDocState()));
        // Two taken-over records with state 1 and the one made now with state 4.
        EXPECT_EQ(states, "114");
        ASSERT_NE(second.GetActiveSession(), nullptr);
        // The next save lists them, under the identity of the other's file.
        const GADict zorvik = second.GetActiveSession()->GetCertify1().GetZorvikDict();
        ASSERT_TRUE(zorvik.IsValid());
        EXPECT_TRUE(zorvik.GetName("OrigFileID") == "FID0");
        const GAArray listed = zorvik.GetArray("Sessions");
        // One entry for each of the three records seen above.
        ASSERT_EQ(listed.GetCount(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(listed.GetDict(i).GetBool("Valid").GetValue()) << i;
            EXPECT_TRUE(listed.GetDict(i).GetName("FileID") == "FID0") << i;
            EXPECT_EQ(listed.GetDict(i).GetString("SessionStamp").GetBytes().GetLength(), 16) << i;
        }
        const GADict mapping = second.GetV1WorkflowDict().GetDict("FileMapping").GetDict("FID0");
        EXPECT_TRUE(Text(mapping.GetString("DIPath")) == a.GetPathName().GetNativePath());
        // The path from the folder the document is written to.
        const GString relative = Text(mapping.GetString("RelativeDIPath"));
        const GBuffer relativeBytes = relative.ToBuffer(GEncoding::GetUTF8());
        const std::string relativeText(relativeBytes.GetData(), relativeBytes.GetLength());
        // Read before the document is saved to its own path; the two dots mean that the path
        // starts one folder below the one holding a.pdf.
        EXPECT_EQ(relativeText, "../a.pdf");
        b.Save(GADocSaveParams(GADocSaveParams::kIncremental, filetest::P(copy), 0, 0));
        b.Close();
    }
    GADoc b(filetest::P(copy));
    GArray<int64_t> revisions;
    b.GetXRefOffsets(revisions);
    // Although the save asked for an incremental one, a document that had no file yet comes out
    // with a single revision. The history in it therefore comes from the records listed and not
    // from revisions of this file.
    EXPECT_EQ(revisions.GetCount(), 1);
    GpwSessionManager reopened(b, 0);
    // The other's two, the new document's own start (recorded afterwards)
    // and its first session.
    std::string states;
    for (GpwHistorySessionCertify1* part : reopened.GetV1HistorySessions())
        states += std::to_string(static_cast<int>(part->GetDocState()));
    EXPECT_EQ(states, "1141");
    b.Close();
    // Dropping the other's last session leaves its record out of the copy.
    GADoc c;
    c.Open();
    GpwSessionManager third(c, 0);
    third.TakeOverCertification(first, true);
    states.clear();
    for (GpwHistorySessionCertify1* part : third.GetV1HistorySessions())
        states += std::to_string(static_cast<int>(part->GetDocState()));
    // One record less than the "114" above: the first document's first session and the new
    // document's own start. The list for the next save shrinks from 3 to 2 in the same way.
    EXPECT_EQ(states, "14");
    EXPECT_EQ(third.GetActiveSession()->GetCertify1().GetZorvikDict().GetArray("Sessions").GetCount(), 2);
    c.Close();
    a.Close();
}

TEST_F(GpwSessionManagerLoadingTest, EachFullSaveTakesANewFileIdentity) {
    const std::string path = Write(
        "ids.pdf", ClassicPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}));
    GADoc doc(filetest::P(path));
    GpwSessionManager manager(doc, 0);
    manager.StartCertification();
    // Holds the number of FileMapping entries after each save, as text, so the expected growth is
    // 1, 2, 3: earlier identities stay and one is added.
    std::vector<std::string> ids;
    for (int save = 0; save < 3; ++save) {
        doc.Save(GADocSaveParams(0));
        const GADict mapping = manager.GetV1WorkflowDict().GetDict("FileMapping");
        ids.push_back(std::to_string(mapping.GetCount()));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"}));
    const GADict mapping = manager.GetV1WorkflowDict().GetDict("FileMapping");
    for (const char* id : {"FID0", "FID1", "FID2"}) {
        ASSERT_TRUE(mapping.Has(id)) << id;
        EXPECT_TRUE(Text(mapping.GetDict(id).GetString("RelativeDIPath")) == GString("ids.pdf")) << id;
    }
    // No entry for the original document stands in front here, unlike the "U0 H1 H1 H1 A1" that
    // three incremental saves give.
    EXPECT_EQ(Describe(manager), "H1 H1 H1 A1");
    doc.Close();
}
}  // namespace
