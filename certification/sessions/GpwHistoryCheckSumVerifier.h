#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/core/GBuffer.h"
#include "certification/sessions/GpwHistoryCheckSum.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GpwActiveSessionCertify1;
class GpwHistorySessionCertify1;

// Where one signature's fillable parts lie in the file.
struct GpwSignaturePlaceholder {
    // The "<" of the hexadecimal Contents and the byte after its ">".
    int64_t contentsStart = -1;
    int64_t contentsEnd = -1;
    // The "[" and "]" of the ByteRange array; -1 when not found.
    int64_t byteRangeStart = -1;
    int64_t byteRangeEnd = -1;
};

// Recomputes the history stamps of a document's closed version-1 sessions,
// and the original document's stamp, from the file as it is now, undoing
// while it digests what the workflow itself wrote into a prefix afterwards:
// the signatures filled into their placeholders (zero Contents and the
// ByteRange placeholder), the session's own Stamp value, and the header
// digits a later session raised. Any other changed byte breaks the stamp of
// every prefix that holds it. A matching stamp says the prefix was not
// changed by accident; it is no proof against one who changes it on
// purpose. Made for one check of a document on its thread.
class GpwHistoryCheckSumVerifier {
public:
    // The largest read of the file.
    static constexpr int32_t kReadBytes = 1048576;

    // Lists the document's signatures by the length each signs: those of
    // Perms, the removed ones of the closed sessions, the signature fields
    // of the pages and the ones active removed (null: none). PDF-layer
    // errors of Perms and the closed sessions leave the constructor.
    GpwHistoryCheckSumVerifier(const GADoc& doc, const GpwActiveSessionCertify1* active);
    ~GpwHistoryCheckSumVerifier();
    GpwHistoryCheckSumVerifier(const GpwHistoryCheckSumVerifier&) = delete;
    GpwHistoryCheckSumVerifier& operator=(const GpwHistoryCheckSumVerifier&) = delete;

    // Whether the stamp of the closed session at index of the Sessions
    // array matches the file.
    bool VerifySession(const GpwHistorySessionCertify1& session, int32_t index);
    // Whether the 20-byte stamp of the original document matches the file.
    bool VerifyDocumentStamp(const GBuffer& stamp);

    // The signature that signs the first signedLength bytes; false when none.
    bool FindSignature(int64_t signedLength, GpwSignaturePlaceholder& out) const;
    size_t GetSignatureCount() const { return signatures.size(); }

private:
    enum class Treatment { kAsStored, kZeroContents, kByteRangePlaceholder, kSpaces, kStoredOnly };
    struct Step {
        int64_t end;
        Treatment treatment;
    };
    struct DigestPair;

    void RegisterSignature(const GADict& signature, GAObject located);
    void LocateByteRange(int64_t signedLength, const GAObject& object, int64_t& start, int64_t& end) const;
    void RegisterPageNode(const GADict& node, int32_t depth);
    GAArray GetSessions() const;
    void SelectDigestPair(int32_t index);
    // Digests up to the step's end; false when the stored bytes of a
    // restored part are not of the form the workflow writes there.
    bool Advance(const Step& step);
    void Reconstruct(Treatment treatment, const char* bytes, int32_t count, int64_t index, int64_t total);
    int64_t FindOwnStamp(const GpwHistorySessionCertify1& session, int64_t length) const;
    bool CompareStamp(const GBuffer& stamp);
    int64_t FileSize() const;
    // The length of a stamp's hexadecimal string in the file.
    int32_t StampTextLength();

    GADoc document;
    std::map<int64_t, GpwSignaturePlaceholder> signatures;
    std::vector<std::unique_ptr<DigestPair>> pairs;
    DigestPair* current = nullptr;
    bool reconstructing = false;
    // Object numbers of the page tree's nodes seen, so a cycle ends.
    std::vector<int32_t> visited;
    GBuffer readBuffer;
};
