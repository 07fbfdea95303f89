#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GMD4.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GInStream.h"
#include "base/io/GPathName.h"
#include "base/io/GStringFileManager.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/sessions/GpwActiveSession.h"
#include "certification/sessions/GpwActiveSessionCertify1.h"
#include "certification/sessions/GpwCachedHistorySessionCertify1.h"
#include "certification/sessions/GpwHistoryCheckSumVerifier.h"
#include "certification/sessions/GpwHistorySession.h"
#include "certification/sessions/GpwHistorySessionCertify1.h"
#include "certification/sessions/GpwHistorySessionCertify2.h"
#include "certification/sessions/GpwPrivateDataReaderWriter.h"
#include "certification/sessions/GpwSessionManager.h"
#include "certification/sessions/GpwVersion1Data.h"
#include "certification/workflow/GpwAuditTrailSignature.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GACloneStrategies.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "pdf/objects/GAValueWalk.h"

namespace {

constexpr int32_t kTextOriginalDocument = 1201070;
constexpr int32_t kTextNonProvenateSession = 1201071;
constexpr int32_t kStampBytes = 20;
// The first 12 bytes of the MD4 digest of no input: the original stamp of a
// file that was empty.
constexpr uint8_t kEmptyFileDigest[12] = {0x31, 0xd6, 0xcf, 0xe0, 0xd1, 0x6a,
                                          0xe9, 0x31, 0xb7, 0x3c, 0x59, 0xd7};

struct Keys {
    GName orvanta{"VQTR:Orvanta"};
    GName workflow{"ProvenateWF"};
    GName stamp{"Stamp"};
    GName stampChanges{"StampChanges"};
    GName sessions{"Sessions"};
    GName fileMapping{"FileMapping"};
    GName fileStream{"FileStream"};
    GName type{"Type"};
    GName version{"Version"};
    GName oldMinor{"OldMinor"};
    GName oldMajor{"OldMajor"};
    GName newMinor{"NewMinor"};
    GName newMajor{"NewMajor"};
    GName valid{"Valid"};
    GName zorvik{"Zorvik"};
    GName oldStamp{"OldStamp"};
    GName sessionStamp{"SessionStamp"};
    GName fileId{"FileID"};
    GName origDocs{"OrigDocs"};
    GName origDocStamp{"OrigDocStamp"};
    GName origDocStampChanges{"OrigDocStampChanges"};
    GName origFileId{"OrigFileID"};
    GName relativePath{"RelativeDIPath"};
    GName fullPath{"DIPath"};
};

const Keys& K() {
    static const Keys keys;
    return keys;
}

// The MD4 digest of a stream's decoded content, read in pieces; false when
// the stream cannot be decoded or decodes to more than a session file may
// hold.
bool StreamDigest(const GAStream& stream, GBuffer& out) {
    constexpr int32_t kPiece = 4096;
    try {
        std::unique_ptr<GInStream> in = stream.GetInStream(true);
        if (!in) return false;
        GMD4 md4;
        md4.Init();
        GBuffer piece;
        int64_t total = 0;
        for (;;) {
            const int32_t got = in->Read(piece, kPiece);
            if (got <= 0) break;
            total += got;
            if (total > GpwHistorySessionCertify1::kMaxSessionFileBytes) return false;
            md4.Update(piece.GetData(), static_cast<size_t>(got));
        }
        uint8_t digest[16];
        md4.Final(digest);
        out.SetLength(0);
        out.Append(reinterpret_cast<const char*>(digest), 16);
        return true;
    } catch (const GException&) {
        return false;
    }
}

GAString HexString(const GADoc& doc, const GBuffer& bytes) {
    GAString value(doc, bytes, kGADirect);
    value.SetHex(true);
    return value;
}

// The record's dictionary writes Stamp before StampChanges: a StampChanges
// that came in first is taken out and put back after it.
void PutStampChangesAfterStamp(GADict& dict) {
    if (!dict.IsValid() || !dict.Has(K().stamp) || !dict.Has(K().stampChanges)) return;
    auto entries = GAIterateDictInOrder(dict, true);
    GName key;
    GAObject value;
    while (entries->Next(key, value)) {
        if (key == K().stamp) return;
        if (key == K().stampChanges) break;
    }
    entries.reset();
    const GAObject changes = dict.Get(K().stampChanges);
    dict.Remove(K().stampChanges);
    dict.Put(K().stampChanges, changes);
}

// A deep copy of value in doc.
GAObject CopyInto(const GAObject& value, const GADoc& doc) {
    GAObject copy(value);
    GADeepCloneStrategy deep;
    copy.Clone(deep, doc);
    return copy;
}

// What the merge asks of the history parts, read once.
struct PartFacts {
    int64_t position = 0;  // version 1: the stamped length; version 2: the start byte
    bool hasStart = false;
    bool hasEnd = false;
    GDateValue start;
    GDateValue end;
};

// The version-1 lengths sorted, with the smallest session index over each
// range of them: whether a session up to an index ends near a position is
// answered without a walk over the sessions.
class LengthIndex {
public:
    explicit LengthIndex(const std::vector<PartFacts>& parts) {
        for (size_t i = 0; i < parts.size(); ++i)
            sorted.emplace_back(parts[i].position, static_cast<int32_t>(i));
        std::sort(sorted.begin(), sorted.end());
        // levels[k][j]: the smallest index among sorted[j .. j + 2^k).
        levels.emplace_back();
        for (const auto& entry : sorted) levels[0].push_back(entry.second);
        for (size_t width = 1; width * 2 <= sorted.size(); width *= 2) {
            const std::vector<int32_t>& below = levels.back();
            std::vector<int32_t> level(sorted.size() - width * 2 + 1);
            for (size_t j = 0; j < level.size(); ++j) level[j] = std::min(below[j], below[j + width]);
            levels.push_back(std::move(level));
        }
    }

    // Some session with an index up to upTo has a length that matches
    // position within the tolerance.
    bool AnyMatch(int64_t position, int32_t upTo) const {
        const auto lo =
            std::lower_bound(sorted.begin(), sorted.end(),
                             std::make_pair(position - GpwSessionManager::kPositionTolerance, INT32_MIN));
        const auto hi =
            std::upper_bound(sorted.begin(), sorted.end(),
                             std::make_pair(position + GpwSessionManager::kPositionTolerance, INT32_MAX));
        if (lo >= hi) return false;
        const size_t a = static_cast<size_t>(lo - sorted.begin());
        const size_t n = static_cast<size_t>(hi - lo);
        size_t k = 0;
        while ((size_t{2} << k) <= n) ++k;
        const int32_t smallest = std::min(levels[k][a], levels[k][a + n - (size_t{1} << k)]);
        return smallest <= upTo;
    }

private:
    std::vector<std::pair<int64_t, int32_t>> sorted;
    std::vector<std::vector<int32_t>> levels;
};

struct MergeFacts {
    explicit MergeFacts(const GpwSessionManager::HistoryLists& lists) : revisions(lists.revisions) {
        for (const auto& part : lists.v1) {
            PartFacts facts;
            facts.position = part->GetHistoryLength();
            facts.hasStart = part->GetStartTime(facts.start);
            facts.hasEnd = part->GetEndTime(facts.end);
            v1.push_back(facts);
        }
        for (const auto& part : lists.v2) {
            PartFacts facts;
            const KP2::Session* session = part->GetKP2Session();
            facts.position = session != nullptr ? session->GetStartByte() : 0;
            facts.hasStart = part->GetStartTime(facts.start);
            facts.hasEnd = part->GetEndTime(facts.end);
            v2.push_back(facts);
        }
        lengths = std::make_unique<LengthIndex>(v1);
    }

    int64_t Revision(int32_t r) const { return revisions[r]; }
    // Both start at the same second, or neither has a start time.
    bool StartsAgree(int32_t i1, int32_t i2) const {
        const PartFacts& a = v1[static_cast<size_t>(i1)];
        const PartFacts& b = v2[static_cast<size_t>(i2)];
        if (a.hasStart != b.hasStart) return false;
        return !a.hasStart || a.start.Compare(b.start) == 0;
    }
    // The version-2 session starts where revision r begins: at 0 for the
    // first, else at the end of the one before.
    bool StartsAtRevision(int32_t i2, int32_t r) const {
        const int64_t start = v2[static_cast<size_t>(i2)].position;
        return r == 0 ? start == 0 : GpwSessionManager::PositionsMatch(start, revisions[r - 1]);
    }

    const GArray<int64_t>& revisions;
    std::vector<PartFacts> v1;
    std::vector<PartFacts> v2;
    std::unique_ptr<LengthIndex> lengths;
};

// Which of version-1 session i1 and version-2 session i2 is the newer,
// once the revisions are used up: true for the version-2 one.
bool ChooseNewer(const MergeFacts& facts, int32_t i1, int32_t i2) {
    const PartFacts& s1 = facts.v1[static_cast<size_t>(i1)];
    const PartFacts& s2 = facts.v2[static_cast<size_t>(i2)];
    if (s1.hasStart && s2.hasStart) return s1.start.Compare(s2.start) < 0;
    if (s1.hasEnd && s2.hasEnd) return s1.end.Compare(s2.end) < 0;
    if (s2.hasEnd && s1.hasStart) return s2.end.Compare(s1.start) > 0;
    if (!s1.hasEnd || !s2.hasStart) {
        if (facts.lengths->AnyMatch(s2.position, i1)) return false;
        return s2.position >= s1.position - 7 && s2.position <= s1.position + 5;
    }
    return !(s1.end.Compare(s2.start) > 0);
}

GpwHistorySession* AsHistory(GpwSession* session) { return dynamic_cast<GpwHistorySession*>(session); }

// The entry of a listing record for a session taken as valid: its own
// listing, its history stamp and the digest of its record.
GADict ValidListEntry(const GpwHistorySessionCertify1& part, const GADoc& doc) {
    GADict entry(doc, kGADirect);
    entry.Put(K().valid, GABool(doc, true, kGADirect));
    entry.Put(K().zorvik, GABool(doc, part.HasZorvikDict(), kGADirect));
    GBuffer stamp;
    if (part.GetStamp(stamp)) entry.Put(K().oldStamp, HexString(doc, stamp));
    GBuffer digest;
    const GAStream stream = part.GetSessionStream();
    if (stream.IsValid() && StreamDigest(stream, digest)) entry.Put(K().sessionStamp, HexString(doc, digest));
    return entry;
}

}  // namespace

void GpwSessionManager::KeepV1Parts() {
    spareV1Parts.clear();
    std::unordered_map<const GpwHistorySessionCertify1*, size_t> indices;
    for (int32_t j = 0; j < v1HistorySessions.GetCount(); ++j)
        indices.emplace(v1HistorySessions[j], static_cast<size_t>(j));
    spareV1Parts.resize(indices.size());
    for (const auto& session : sessions) {
        GpwHistorySession* history = AsHistory(session.get());
        if (history == nullptr) continue;
        const auto found = indices.find(history->GetCertify1());
        if (found == indices.end()) continue;
        std::unique_ptr<GpwHistorySessionCertify1> part = history->ReleaseCertify1();
        if (part) spareV1Parts[found->second] = std::move(part);
    }
}

void GpwSessionManager::CollectHistorySessions(HistoryLists& lists) {
    document.GetXRefOffsets(lists.revisions);
    // The file was appended to since the parts kept were read: what they
    // read is still there. (A section read back after the save that wrote
    // it may be placed a few bytes off.)
    bool appended = !spareV1Parts.empty() && collectedRevisions.GetCount() <= lists.revisions.GetCount();
    for (int32_t r = 0; appended && r < collectedRevisions.GetCount(); ++r)
        appended = PositionsMatch(collectedRevisions[r], lists.revisions[r]);
    if (!appended) spareV1Parts.clear();
    collectedRevisions = lists.revisions;
    const GAArray array = GetV1SessionsArray();
    const int32_t count = array.IsValid() ? array.GetCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        GpwSessionCertify1* previous =
            v1HistorySessions.IsEmpty() ? nullptr : v1HistorySessions[v1HistorySessions.GetCount() - 1];
        std::unique_ptr<GpwHistorySessionCertify1> part;
        const auto at = static_cast<size_t>(i);
        if (at < spareV1Parts.size() && spareV1Parts[at] && spareV1Parts[at]->IsSameRecord()) {
            part = std::move(spareV1Parts[at]);
            part->Rejoin(previous);
        } else {
            part = std::make_unique<GpwHistorySessionCertify1>(
                this, GpwCachedHistorySessionCertify1::Make(document, *this, i), previous, GPathName());
        }
        part->SetHistoryCheck([this] { VerifyHistoryChecksums(); });
        v1HistorySessions.Append(part.get());
        lists.v1.push_back(std::move(part));
    }
    spareV1Parts.clear();
    for (KP2::Session* session : root->GetSessions())
        lists.v2.push_back(std::make_unique<GpwHistorySessionCertify2>(document, session));
}

std::vector<GpwSessionManager::MergeEntry> GpwSessionManager::MergeHistory(const HistoryLists& lists) const {
    const MergeFacts facts(lists);
    std::vector<MergeEntry> entries;
    int32_t x = lists.revisions.GetCount() - 1;
    int32_t i1 = static_cast<int32_t>(lists.v1.size()) - 1;
    int32_t i2 = static_cast<int32_t>(lists.v2.size()) - 1;
    for (;;) {
        MergeEntry entry;
        if (x >= 0) {
            entry.revision = x--;
        } else if (i1 < 0 && i2 < 0) {
            break;
        } else if (i1 < 0) {
            entry.v2 = i2--;
        } else if (i2 < 0) {
            entry.v1 = i1--;
        } else if (ChooseNewer(facts, i1, i2)) {
            entry.v2 = i2--;
        } else {
            entry.v1 = i1--;
        }
        if (i1 >= 0 && entry.v1 < 0) {
            const bool placed = entry.revision >= 0
                                    ? PositionsMatch(facts.Revision(entry.revision), facts.v1[i1].position)
                                    : entry.v2 >= 0;
            if (placed && (entry.v2 < 0 || facts.StartsAgree(i1, entry.v2))) entry.v1 = i1--;
        }
        if (x >= 0 && entry.revision < 0) {
            const bool placed = entry.v1 >= 0 ? PositionsMatch(facts.v1[entry.v1].position, facts.Revision(x))
                                              : entry.v2 >= 0;
            if (placed && (entry.v2 < 0 || facts.StartsAtRevision(entry.v2, x))) entry.revision = x--;
        }
        if (i2 >= 0 && entry.v2 < 0) {
            const bool placed = entry.v1 >= 0 ? facts.StartsAgree(entry.v1, i2) : entry.revision >= 0;
            if (placed && (entry.revision < 0 || facts.StartsAtRevision(i2, entry.revision))) entry.v2 = i2--;
        }
        entries.push_back(entry);
    }
    std::reverse(entries.begin(), entries.end());
    return entries;
}

bool GpwSessionManager::ChooseNewerIsV2(const HistoryLists& lists, int32_t i1, int32_t i2) const {
    return ChooseNewer(MergeFacts(lists), i1, i2);
}

void GpwSessionManager::BuildSessionList(const std::vector<MergeEntry>& entries, HistoryLists& lists) {
    const int32_t count = static_cast<int32_t>(entries.size());
    auto neither = [&](int32_t k) { return entries[k].v1 < 0 && entries[k].v2 < 0; };
    int32_t b = -1;
    if (count > 0 && neither(0)) {
        b = 0;
        while (b + 1 < count && neither(b + 1)) ++b;
    }
    // A full save left a record listing the history before it: the stretch
    // before the first session is told by that list, not shown on its own.
    const bool listed =
        std::any_of(lists.v1.begin(), lists.v1.end(), [](const auto& part) { return part->HasZorvikDict(); });
    const bool original = b >= 0 && !listed;
    const size_t base = sessions.size();
    auto indexOf = [&](int32_t k) { return static_cast<int32_t>(base + (original ? 1 : 0) + (k - b - 1)); };
    // The first entry after the last one that has a part of the kind that
    // has a revision but no such part, as a position in sessions; -1 when
    // there is none.
    auto firstUnrecorded = [&](bool v1) {
        auto has = [&](int32_t k) { return v1 ? entries[k].v1 >= 0 : entries[k].v2 >= 0; };
        const int32_t a = b >= 0 ? b : 0;
        int32_t last = -1;
        for (int32_t k = a; k < count; ++k)
            if (has(k)) last = k;
        if (last < 0) return -1;
        for (int32_t k = last + 1; k < count; ++k)
            if (!has(k) && entries[k].revision >= 0) return indexOf(k);
        return -1;
    };
    firstUnrecordedRevision = firstUnrecorded(true);
    const int32_t c = firstUnrecorded(false);
    if (original) {
        auto made = std::make_unique<GpwSessionUnknown>(
            this, GStringFileManager::GetString(kTextOriginalDocument), lists.revisions[entries[b].revision],
            GpwSessionState::kNotInWorkflow);
        made->SetHistoryCheck([this] { VerifyHistoryChecksums(); });
        sessions.push_back(std::move(made));
    }
    for (int32_t k = b + 1; k < count; ++k) {
        const MergeEntry& entry = entries[k];
        std::unique_ptr<GpwHistorySessionCertify2> part2;
        if (entry.v2 >= 0) part2 = std::move(lists.v2[static_cast<size_t>(entry.v2)]);
        std::unique_ptr<GpwHistorySessionCertify1> part1;
        if (entry.v1 >= 0) part1 = std::move(lists.v1[static_cast<size_t>(entry.v1)]);
        if (!part2 && c >= 0 && static_cast<int32_t>(sessions.size()) >= c && entry.revision >= 0) {
            const int64_t startByte = entry.revision > 0 ? lists.revisions[entry.revision - 1] : 0;
            try {
                part2 = std::make_unique<GpwHistorySessionCertify2>(document, *root, startByte,
                                                                    k == count - 1, part1.get());
            } catch (const KP2::Exception&) {
                // A container with a session still open records nothing
                // afterwards; the stretch keeps what it has.
            }
        }
        const int64_t length = entry.revision >= 0 ? lists.revisions[entry.revision] : -1;
        if (part1 || part2) {
            sessions.push_back(std::make_unique<GpwHistorySession>(
                GMaybeOwned<GpwHistorySessionCertify1>(std::move(part1)),
                GMaybeOwned<GpwHistorySessionCertify2>(std::move(part2)), length));
        } else {
            auto made = std::make_unique<GpwSessionUnknown>(
                this, GStringFileManager::GetString(kTextNonProvenateSession), length,
                GpwSessionState::kEditedOutside);
            made->SetHistoryCheck([this] { VerifyHistoryChecksums(); });
            sessions.push_back(std::move(made));
        }
    }
}

void GpwSessionManager::CheckAuditTrailSignature(const GADoc& doc) {
    auditTrailInvalid = false;
    GpwHistorySessionCertify2* newest = nullptr;
    for (auto it = sessions.rbegin(); it != sessions.rend() && newest == nullptr; ++it)
        if (GpwHistorySession* history = AsHistory(it->get())) newest = history->GetCertify2();
    if (newest == nullptr && !root->HasPendingProofOfPreflightCertificate()) return;
    int32_t status = 0;
    if (!GpwFindAuditTrailSignature(doc, status)) {
        InvalidateUnlessV1Valid();
        return;
    }
    switch (status) {
        case 1: {
            const size_t back = activeSession != nullptr ? 2 : 1;
            if (sessions.size() < back) break;
            GpwHistorySession* history = AsHistory(sessions[sessions.size() - back].get());
            if (history != nullptr && history->GetCertify1() != nullptr && history->GetCertify2() != nullptr)
                history->GetCertify1()->SetVerified(true);
            break;
        }
        case 2:
            if (newest != nullptr && newest->GetState() != GpwSessionCertify2State::kRecordedAfterwards)
                InvalidateUnlessV1Valid();
            break;
        case -1:
            if (reloading) break;
            [[fallthrough]];
        default:
            MarkAllV2Corrupt();
            auditTrailInvalid = true;
            break;
    }
}

void GpwSessionManager::InvalidateUnlessV1Valid() {
    if (!sessions.empty()) {
        GpwHistorySession* newest = AsHistory(sessions.back().get());
        if (newest != nullptr && newest->GetCertify1() != nullptr) {
            const GpwDocState state = newest->GetCertify1()->GetDocState();
            if (state == GpwDocState::kDefault || state == GpwDocState::kPreflightErrors ||
                state == GpwDocState::kPreflightSuccess)
                return;
        }
    }
    MarkAllV2Corrupt();
}

void GpwSessionManager::MarkAllV2Corrupt() {
    for (const auto& session : sessions)
        if (GpwHistorySession* history = AsHistory(session.get()))
            if (history->GetCertify2() != nullptr) history->GetCertify2()->SetCorrupt();
}

void GpwSessionManager::VerifyHistoryChecksums() {
    if (checksumsVerified) return;
    // Set first: the checks below read states that ask for this check.
    checksumsVerified = true;
    const int32_t count = v1HistorySessions.GetCount();
    if (count == 0) return;
    bool originalVerified = false;
    GBuffer originalStamp;
    const bool hasOriginalStamp = GetOriginalStamp(originalStamp);
    try {
        GpwHistoryCheckSumVerifier verifier(document,
                                            activeSession ? &activeSession->GetCertify1() : nullptr);
        int32_t s = -1;
        for (int32_t j = count - 1; j >= 0 && s < 0; --j)
            if (v1HistorySessions[j]->HasZorvikDict()) s = j;
        if (s < 0) {
            s = 0;
            originalVerified = hasOriginalStamp && verifier.VerifyDocumentStamp(originalStamp);
        }
        for (int32_t j = s; j < count; ++j)
            v1HistorySessions[j]->SetVerified(verifier.VerifySession(*v1HistorySessions[j], j));
        const GpwHistorySessionCertify1& listing = *v1HistorySessions[s];
        const bool listingFailed = listing.GetDocState() == GpwDocState::kUnverified;
        for (int32_t j = 0; j < s; ++j) {
            bool verified = false;
            if (!listingFailed && !listing.IsZorvikEntryInvalid(j)) {
                GBuffer listed, digest;
                listing.GetZorvikSessionStamp(j, listed);
                const GAStream stream = v1HistorySessions[j]->GetSessionStream();
                verified = stream.IsValid() && StreamDigest(stream, digest) && listed == digest;
            }
            v1HistorySessions[j]->SetVerified(verified);
        }
    } catch (const GException&) {
        // The file cannot be read as it was stamped: nothing is confirmed.
        for (int32_t j = 0; j < count; ++j) v1HistorySessions[j]->SetVerified(false);
    }
    if (sessions.empty() || originalVerified) return;
    if (dynamic_cast<GpwSessionUnknown*>(sessions.front().get()) == nullptr) return;
    // A file that started empty has nothing to check before its first
    // session.
    const bool emptyOriginal =
        hasOriginalStamp && std::equal(kEmptyFileDigest, kEmptyFileDigest + 12,
                                       reinterpret_cast<const uint8_t*>(originalStamp.GetData()));
    if (emptyOriginal && sessions.size() >= 2) {
        GpwHistorySession* second = AsHistory(sessions[1].get());
        if (second != nullptr && second->GetState() != GpwSessionState::kCorrupt) return;
    }
    for (const auto& session : sessions) {
        auto* unknown = dynamic_cast<GpwSessionUnknown*>(session.get());
        if (unknown == nullptr) break;
        unknown->SetCorrupt();
    }
}

bool GpwSessionManager::GetOriginalStamp(GBuffer& bytes) const {
    bytes.SetLength(0);
    const GADict workflow = GetV1WorkflowDict();
    if (!workflow.IsValid()) return false;
    const GAObject value = workflow.Get(K().stamp);
    if (!value.IsOfType(kGAArrayType)) return false;
    const GAArray array(value);
    if (array.GetCount() != kStampBytes) return false;
    for (int32_t i = 0; i < kStampBytes; ++i) {
        const GAObject element = array.Get(i);
        if (!element.IsOfType(kGANumberType)) break;
        const double number = GANumber(element).GetValue();
        if (!(number >= 0 && number < 256)) break;
        const char byte = static_cast<char>(static_cast<uint8_t>(number));
        bytes.Append(&byte, 1);
    }
    return bytes.GetLength() == kStampBytes;
}

void GpwSessionManager::RewriteV1Data(const GPathName& documentPath, const GPathName& targetPath) {
    if (activeSession == nullptr) return;
    GADict zorvik = activeSession->GetCertify1().GetOrCreateZorvikDict();
    const GADoc recordDoc = zorvik.GetDoc();
    GAArray list(recordDoc, kGAIndirect);
    zorvik.Put(K().sessions, list);
    const int32_t count = v1HistorySessions.GetCount();
    int32_t k = -1;
    for (int32_t j = count - 1; j >= 0 && k < 0; --j)
        if (v1HistorySessions[j]->HasZorvikDict()) k = j;
    GADict workflow = GetOrCreateV1WorkflowDict();
    GAObject mappingValue = workflow.Get(K().fileMapping);
    if (!mappingValue.IsOfType(kGADictType)) {
        mappingValue = GADict(document, kGAIndirect);
        workflow.Put(K().fileMapping, mappingValue);
    }
    GADict mapping(mappingValue);
    std::set<std::string> known;
    {
        GADictIterator keys(mapping);
        GName key;
        while (keys.NextKey(key))
            known.insert(std::string(key.GetText().GetData(), key.GetText().GetLength()));
    }
    GBuffer identity;
    auto ownIdentity = [&]() -> const GBuffer& {
        if (identity.GetLength() == 0) identity = NewFileIdentity(known, mapping, documentPath, targetPath);
        return identity;
    };
    for (int32_t i = 0; i < count; ++i) {
        const GpwHistorySessionCertify1& part = *v1HistorySessions[i];
        const GpwDocState state = part.GetDocState();
        GADict entry;
        if (state == GpwDocState::kNone || state == GpwDocState::kUnverified) {
            entry = GADict(recordDoc, kGADirect);
            entry.Put(K().valid, GABool(recordDoc, false, kGADirect));
        } else {
            entry = ValidListEntry(part, recordDoc);
            GBuffer fileId;
            if (!(i < k && v1HistorySessions[k]->GetZorvikFileID(i, fileId))) fileId = ownIdentity();
            entry.Put(K().fileId, GAName(recordDoc, fileId, kGADirect));
        }
        list.Append(entry);
    }
    const std::pair<const GName*, const GName*> copies[] = {{&K().origDocs, &K().origDocs},
                                                            {&K().stamp, &K().origDocStamp},
                                                            {&K().stampChanges, &K().origDocStampChanges}};
    for (const auto& [from, to] : copies) {
        const GAObject value = workflow.Get(*from);
        if (value.IsValid() && value.GetType() != kGANullType) zorvik.Put(*to, CopyInto(value, recordDoc));
    }
    zorvik.Put(K().origFileId, GAName(recordDoc, ownIdentity(), kGADirect));
    // The whole file is written again: every record, whoever wrote it,
    // leaves it with Stamp before StampChanges.
    PutStampChangesAfterStamp(workflow);
    const GAArray records = GetV1SessionsArray();
    for (int32_t i = 0; records.IsValid() && i < records.GetCount(); ++i) {
        const GAObject record = records.Get(i);
        if (!record.IsOfType(kGAStreamType)) continue;
        GADict dict = GAStream(record).GetDict();
        PutStampChangesAfterStamp(dict);
    }
}

GBuffer GpwSessionManager::NewFileIdentity(std::set<std::string>& known, GADict& fileMapping,
                                           const GPathName& documentPath, const GPathName& targetPath) {
    GBuffer identity;
    for (int64_t n = 0;; ++n) {
        const std::string name = "FID" + std::to_string(n);
        if (known.insert(name).second) {
            identity = GBuffer(name.c_str());
            break;
        }
    }
    {
        GADictIterator entries(fileMapping);
        GAObject value;
        while (entries.NextValue(value))
            if (value.IsOfType(kGADictType)) GADict(value).Remove(K().fileStream);
    }
    const GADoc doc = fileMapping.GetDoc();
    const GString full = documentPath.GetNativePath();
    GString relative = full;
    const GBuffer fullBytes = documentPath.GetNativeBytes();
    const GBuffer targetBytes = targetPath.GetNativeBytes();
    if (fullBytes.GetLength() > 0 && targetBytes.GetLength() > 0 &&
        fullBytes.GetData()[0] == targetBytes.GetData()[0]) {
        try {
            relative =
                GPathName(documentPath, targetPath.GetParent(), GPathName::kRelativeTo).GetNativePath();
        } catch (const GException&) {
            relative = full;
        }
    }
    GADict entry(doc, kGAIndirect);
    entry.Put(K().relativePath, GAString(doc, relative, kGADirect));
    entry.Put(K().fullPath, GAString(doc, full, kGADirect));
    GName key;
    key.Assign(identity);
    fileMapping.Put(key, entry);
    return identity;
}

void GpwSessionManager::RecordVersionChange() {
    if (!removeVersionKey) return;
    int32_t major = 0, minor = 0;
    document.GetVersion(major, minor);
    if (major == headerMajor && minor == headerMinor) return;
    const GAArray records = GetV1SessionsArray();
    if (!records.IsValid() || records.GetCount() == 0) return;
    const GAObject newest = records.Get(records.GetCount() - 1);
    if (!newest.IsOfType(kGAStreamType)) return;
    GADict dict = GAStream(newest).GetDict();
    GAObject changes = dict.Get(K().stampChanges);
    if (!changes.IsOfType(kGAArrayType)) {
        changes = GAArray(document, kGAIndirect);
        dict.Put(K().stampChanges, changes);
    }
    GADict change(document, kGAIndirect);
    change.Put(K().type, GAName(document, GBuffer("Version"), kGADirect));
    change.Put(K().oldMinor, GANumber(document, kGADirect, headerMinor));
    change.Put(K().oldMajor, GANumber(document, kGADirect, headerMajor));
    change.Put(K().newMinor, GANumber(document, kGADirect, minor));
    change.Put(K().newMajor, GANumber(document, kGADirect, major));
    GAArray(changes).Append(change);
    PutStampChangesAfterStamp(dict);
}

void GpwSessionManager::TakeOverCertification(GpwSessionManager& other, bool dropLast) {
    if (HasCertificationData(false)) RemoveCertification();
    if (other.HasCertificationData(false)) {
        bool lastHasV2 = false;
        if (dropLast) {
            size_t newest = other.sessions.size();
            if (other.activeSession != nullptr && newest > 0) --newest;
            if (newest > 0)
                if (GpwHistorySession* history = AsHistory(other.sessions[newest - 1].get()))
                    lastHasV2 = history->GetCertify2() != nullptr;
        }
        const GADict otherWorkflow = other.GetV1WorkflowDict();
        if (otherWorkflow.IsValid()) {
            GADict catalog = document.GetRoot();
            GAObject orvanta = catalog.Get(K().orvanta);
            if (!orvanta.IsOfType(kGADictType)) {
                orvanta = GADict(document, kGAIndirect);
                catalog.Put(K().orvanta, orvanta);
            }
            GADict(orvanta).Put(K().workflow, CopyInto(otherWorkflow, document));
        }
        if (other.IsVersion1InUse()) {
            // The other's revisions without a version-1 record get one here,
            // from the other's file.
            GArray<GAFilter> filters;
            readerWriter->MakeFilters(filters);
            GAArray array = GpwVersion1Data::GetSessions(document, true);
            const int32_t end =
                static_cast<int32_t>(other.sessions.size()) - (other.activeSession != nullptr ? 1 : 0);
            for (int32_t i = std::max(other.firstUnrecordedRevision, 0);
                 i < end && other.firstUnrecordedRevision > 0; ++i) {
                GpwSession* session = other.sessions[static_cast<size_t>(i)].get();
                GpwHistorySession* history = AsHistory(session);
                auto* unknown = dynamic_cast<GpwSessionUnknown*>(session);
                const int64_t length = history != nullptr   ? history->GetLength()
                                       : unknown != nullptr ? unknown->GetLength()
                                                            : -1;
                if (length < 0) continue;
                GString comment;
                session->GetComment(comment);
                GpwActiveSessionCertify1 record(this, history != nullptr ? history->GetCertify2() : nullptr,
                                                comment, document, length, other.document, GPathName());
                array.Append(record.WriteSessionStream(filters));
            }
            if (dropLast && array.GetCount() > 0) array.Remove(array.GetCount() - 1);
        }
        std::string packet;
        other.root->WriteXMP(packet);
        root->ReadXMP(packet);
        if (root->GetActiveSession() != nullptr) {
            root->RemoveSessionAt(root->GetSessions().size() - 1, false);
            if (dropLast && lastHasV2 && !root->GetSessions().empty())
                root->RemoveSessionAt(root->GetSessions().size() - 1, false);
        }
        DeleteSessions();
        firstUnrecordedRevision = -1;
        v1HistorySessions.SetSize(0);
        spareV1Parts.clear();
        HistoryLists lists;
        CollectHistorySessions(lists);
        const std::vector<MergeEntry> entries = MergeHistory(lists);
        BuildSessionList(entries, lists);
        // The other's verification holds for the records it had, while
        // their states read the same here.
        const int32_t carried = other.v1HistorySessions.GetCount() - (dropLast ? 1 : 0);
        for (int32_t j = 0; j < v1HistorySessions.GetCount(); ++j) {
            GpwHistorySessionCertify1* part = v1HistorySessions[j];
            if (j < carried && j < other.v1HistorySessions.GetCount())
                part->SetVerified(other.v1HistorySessions[j]->GetDocState() == part->GetStoredDocState());
            else
                part->SetVerified(true);
        }
        checksumsVerified = true;
        CheckAuditTrailSignature(other.document);
        StartActiveSession(false);
        if (IsVersion1InUse()) {
            // Stretches of this file without a record get theirs now, so
            // that the listing written here names them too; at the save
            // they would come after it and never be confirmed.
            BackfillV1Sessions();
            RewriteV1Data(other.document.GetPathName(), document.GetPathName());
        }
    }
    sourceDocument = other.sourceDocument;
    certificationState = CertificationState::kUndetermined;
}

void GpwSessionManager::RecordExternalSession(const GString& name) {
    const int64_t length = FileLength();
    const size_t at = sessions.size() - (activeSession != nullptr && !sessions.empty() ? 1 : 0);
    std::unique_ptr<GpwHistorySessionCertify1> made;
    GpwHistorySessionCertify1* part = AppendV1Record(name, nullptr, length, made);
    if (activeSession != nullptr) activeSession->GetCertify1().SetPrevious(part);
    // The stretch is recorded at once: it stands as a history session of
    // its version-1 record, whose comment is the name.
    sessions.insert(
        sessions.begin() + static_cast<std::ptrdiff_t>(at),
        std::make_unique<GpwHistorySession>(GMaybeOwned<GpwHistorySessionCertify1>(std::move(made)),
                                            GMaybeOwned<GpwHistorySessionCertify2>(), length));
    // A listing being written for a full save lists it after the others;
    // a record that lists nothing yet is left so.
    if (activeSession != nullptr) {
        GADict zorvik = activeSession->GetCertify1().GetZorvikDict();
        const GAObject list = zorvik.IsValid() ? zorvik.Get(K().sessions) : GAObject();
        if (list.IsOfType(kGAArrayType)) GAArray(list).Append(ValidListEntry(*part, zorvik.GetDoc()));
    }
    document.SetModified(true);
}
