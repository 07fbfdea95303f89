#include "certification/sessions/GpwHistoryCheckSumVerifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/core/GException.h"
#include "certification/sessions/GpwActiveSessionCertify1.h"
#include "certification/sessions/GpwHistorySessionCertify1.h"
#include "certification/sessions/GpwPDFFileElement.h"
#include "certification/sessions/GpwSessionStamp.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"

namespace {

constexpr int32_t kPlaceholderLength = 36;
// The deepest page tree walked; deeper nodes are skipped.
constexpr int32_t kMaxTreeDepth = 64;
// ByteRange numbers beyond this are no offsets of a file we read.
constexpr double kMaxOffset = 1099511627776.0;

struct Keys {
    GName perms{"Perms"};
    GName docMdp{"DocMDP"};
    GName ur3{"UR3"};
    GName pages{"Pages"};
    GName type{"Type"};
    GName kids{"Kids"};
    GName annots{"Annots"};
    GName subtype{"Subtype"};
    GName ft{"FT"};
    GName v{"V"};
    GName byteRange{"ByteRange"};
    GName stampChanges{"StampChanges"};
    GName sigRef{"SigRef"};
    GName orvanta{"VQTR:Orvanta"};
    GName provenate{"ProvenateWF"};
    GName sessions{"Sessions"};
};

const Keys& K() {
    static const Keys keys;
    return keys;
}

bool NameIs(const GAName& name, const char* text) { return name.GetBytes() == GBuffer(text); }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether byte index of a part total bytes long fits what the workflow
// writes there: a hexadecimal string, or a ByteRange array padded with
// blanks.
bool FitsForm(bool hexString, bool opening, char c, int64_t index, int64_t total) {
    if (hexString) {
        if (index == 0) return c == '<';
        if (index == total - 1) return c == '>';
        return IsHexDigit(c);
    }
    if (opening && index == 0) return c == '[';
    return (c >= '0' && c <= '9') || c == ' ' || c == ']';
}

}  // namespace

struct GpwHistoryCheckSumVerifier::DigestPair {
    GpwStampChange change;
    GpwStampDigest reconstructed;
    GpwStampDigest stored;
    int64_t position = 0;
};

GpwHistoryCheckSumVerifier::GpwHistoryCheckSumVerifier(const GADoc& doc,
                                                       const GpwActiveSessionCertify1* active)
    : document(doc) {
    const GADict catalog = document.GetRoot();
    const GAObject perms = catalog.Get(K().perms);
    if (perms.IsOfType(kGADictType)) {
        const GADict dict(perms);
        const GAObject mdp = dict.Get(K().docMdp);
        if (mdp.IsOfType(kGADictType) && mdp.IsIndirect()) RegisterSignature(GADict(mdp), mdp);
        const GAObject ur3 = dict.Get(K().ur3);
        if (ur3.IsOfType(kGADictType)) {
            GAObject located = ur3.IsIndirect() ? ur3 : perms.IsIndirect() ? perms : GAObject(catalog);
            RegisterSignature(GADict(ur3), located);
        }
    }
    const GAArray sessions = GetSessions();
    for (int32_t i = 0; sessions.IsValid() && i < sessions.GetCount(); ++i) {
        const GAObject element = sessions.Get(i);
        if (!element.IsOfType(kGAStreamType)) continue;
        const GAObject changes = GAStream(element).GetDict().Get(K().stampChanges);
        if (!changes.IsOfType(kGAArrayType)) continue;
        const GAArray list(changes);
        for (int32_t j = 0; j < list.GetCount(); ++j) {
            const GADict entry(list.Get(j));
            if (!NameIs(entry.GetName(K().type), "RemovedDigSig")) continue;
            const GAObject ref = entry.Get(K().sigRef);
            RegisterSignature(GADict(ref), ref);
        }
    }
    const GAObject pages = catalog.Get(K().pages);
    if (pages.IsOfType(kGADictType)) RegisterPageNode(GADict(pages), 0);
    if (active != nullptr) {
        for (const GADict& signature : active->GetRemovedSignatures()) {
            try {
                RegisterSignature(signature, signature);
            } catch (const GAException&) {
            }
        }
    }
}

GpwHistoryCheckSumVerifier::~GpwHistoryCheckSumVerifier() = default;

GAArray GpwHistoryCheckSumVerifier::GetSessions() const {
    const GAObject orvanta = document.GetRoot().Get(K().orvanta);
    if (!orvanta.IsOfType(kGADictType)) return GAArray();
    const GAObject workflow = GADict(orvanta).Get(K().provenate);
    if (!workflow.IsOfType(kGADictType)) return GAArray();
    const GAObject list = GADict(workflow).Get(K().sessions);
    return list.IsOfType(kGAArrayType) ? GAArray(list) : GAArray();
}

void GpwHistoryCheckSumVerifier::RegisterPageNode(const GADict& node, int32_t depth) {
    if (depth > kMaxTreeDepth) return;
    if (node.IsIndirect()) {
        const int32_t number = node.GetObjectNumber();
        if (std::find(visited.begin(), visited.end(), number) != visited.end()) return;
        visited.push_back(number);
    }
    try {
        if (NameIs(node.GetName(K().type), "Pages")) {
            const GAArray kids = node.GetArray(K().kids);
            for (int32_t i = 0; i < kids.GetCount(); ++i) RegisterPageNode(GADict(kids.Get(i)), depth + 1);
            return;
        }
        const GAObject annots = node.Get(K().annots);
        if (!annots.IsOfType(kGAArrayType)) return;
        const GAArray list(annots);
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            const GAObject element = list.Get(i);
            const GADict annotation(element);
            if (!NameIs(annotation.GetName(K().subtype), "Widget")) continue;
            if (!NameIs(annotation.GetName(K().ft), "Sig")) continue;
            const GADict value = annotation.GetDict(K().v);
            RegisterSignature(value, value.IsIndirect() ? GAObject(value) : element);
        }
    } catch (const GAException&) {
        // The rest of this node is skipped; its siblings are walked.
    }
}

void GpwHistoryCheckSumVerifier::RegisterSignature(const GADict& signature, GAObject located) {
    if (signature.IsIndirect()) located = signature;
    const GAArray range = signature.GetArray(K().byteRange);
    if (range.GetCount() != 4) return;
    int64_t v[4];
    for (int32_t i = 0; i < 4; ++i) {
        const double value = GANumber(range.Get(i)).GetValue();
        // Offsets a file can have, never wrapped.
        if (!(value >= 0 && value <= kMaxOffset)) return;
        v[i] = static_cast<int64_t>(value);
    }
    if (!(v[0] + v[1] < v[2])) return;
    GpwSignaturePlaceholder placeholder;
    placeholder.contentsStart = v[0] + v[1];
    placeholder.contentsEnd = v[2];
    LocateByteRange(v[2] + v[3], located, placeholder.byteRangeStart, placeholder.byteRangeEnd);
    signatures[v[2] + v[3]] = placeholder;
}

void GpwHistoryCheckSumVerifier::LocateByteRange(int64_t signedLength, const GAObject& object, int64_t& start,
                                                 int64_t& end) const {
    start = -1;
    end = -1;
    GAPDFFile* file = document.GetFile();
    if (file == nullptr || file->GetSize() < signedLength) return;
    GArray<int64_t> revisions;
    document.GetXRefOffsets(revisions);
    int32_t revision = -1;
    for (int32_t i = 0; i < revisions.GetCount() && revision < 0; ++i)
        if (revisions[i] >= signedLength) revision = i;
    if (revision < 0 || !object.IsValid() || !object.IsIndirect()) return;
    try {
        const int64_t offset = document.GetObjectOffsetInRevision(object.GetObjectNumber(),
                                                                  object.GetGenerationNumber(), revision);
        if (offset <= 0) return;
        GpwPDFFileDigSig scan(*file, offset);
        start = scan.GetByteRangeStart();
        end = scan.GetByteRangeEnd();
    } catch (const GException&) {
        // Not found: the positions stay -1.
    }
}

bool GpwHistoryCheckSumVerifier::FindSignature(int64_t signedLength, GpwSignaturePlaceholder& out) const {
    const auto found = signatures.find(signedLength);
    if (found == signatures.end()) return false;
    out = found->second;
    return true;
}

int64_t GpwHistoryCheckSumVerifier::FileSize() const {
    GAPDFFile* file = document.GetFile();
    return file != nullptr ? file->GetSize() : -1;
}

int32_t GpwHistoryCheckSumVerifier::StampTextLength() {
    GBuffer zeros(std::string(16, '\0').data(), 16);
    if (document.IsEncrypted()) document.EncryptString(zeros, 1, 0);
    return 2 * zeros.GetLength() + 2;
}

int64_t GpwHistoryCheckSumVerifier::FindOwnStamp(const GpwHistorySessionCertify1& session,
                                                 int64_t length) const {
    GAPDFFile* file = document.GetFile();
    if (file == nullptr || file->GetSize() < length) return -1;
    try {
        const int32_t revision = document.FindRevision(length);
        if (revision < 0) return -1;
        const GAStream stream = session.GetSessionStream();
        if (!stream.IsValid() || !stream.IsIndirect()) return -1;
        const int64_t offset = document.GetObjectOffsetInRevision(stream.GetObjectNumber(),
                                                                  stream.GetGenerationNumber(), revision);
        if (offset <= 0) return -1;
        GpwPDFFileSession scan(*file, offset);
        return scan.GetStampOffset();
    } catch (const GException&) {
        return -1;
    }
}

void GpwHistoryCheckSumVerifier::SelectDigestPair(int32_t index) {
    GpwStampChange change;
    change.Find(document, GetSessions(), index);
    for (const std::unique_ptr<DigestPair>& pair : pairs) {
        if (pair->change == change) {
            current = pair.get();
            return;
        }
    }
    auto pair = std::make_unique<DigestPair>();
    pair->change = change;
    pair->reconstructed.Start(&pair->change);
    pair->stored.Start(&pair->change);
    current = pair.get();
    pairs.push_back(std::move(pair));
}

void GpwHistoryCheckSumVerifier::Reconstruct(Treatment treatment, const char* bytes, int32_t count,
                                             int64_t index, int64_t total) {
    GpwStampDigest& digest = current->reconstructed;
    switch (treatment) {
        case Treatment::kAsStored:
            if (reconstructing) digest.Update(bytes, static_cast<size_t>(count));
            return;
        case Treatment::kStoredOnly:
            return;
        case Treatment::kZeroContents:
        case Treatment::kByteRangePlaceholder:
        case Treatment::kSpaces:
            break;
    }
    char text[256];
    for (int32_t done = 0; done < count;) {
        const int32_t n = std::min<int32_t>(count - done, static_cast<int32_t>(sizeof text));
        for (int32_t k = 0; k < n; ++k) {
            const int64_t i = index + done + k;
            if (treatment == Treatment::kZeroContents)
                text[k] = i == 0 ? '<' : i == total - 1 ? '>' : '0';
            else if (treatment == Treatment::kByteRangePlaceholder)
                text[k] = i < kPlaceholderLength ? GpwSessionStamp::kRangePlaceholder[i] : ' ';
            else
                text[k] = ' ';
        }
        digest.Update(text, static_cast<size_t>(n));
        done += n;
    }
}

bool GpwHistoryCheckSumVerifier::Advance(const Step& step) {
    DigestPair& pair = *current;
    if (pair.position >= step.end) {
        pair.stored.Start(&pair.change);
        pair.reconstructed.Start(&pair.change);
        pair.position = 0;
    }
    GAPDFFile* file = document.GetFile();
    file->SetPosition(pair.position);
    const int64_t first = pair.position;
    const int64_t total = step.end - first;
    const bool checked = step.treatment != Treatment::kAsStored;
    const bool hexString =
        step.treatment == Treatment::kZeroContents || step.treatment == Treatment::kStoredOnly;
    const bool opening = step.treatment == Treatment::kByteRangePlaceholder;
    bool fits = true;
    while (pair.position < step.end) {
        const int32_t want = static_cast<int32_t>(std::min<int64_t>(step.end - pair.position, kReadBytes));
        const int32_t got = file->Read(readBuffer, want);
        if (got <= 0) break;
        const char* bytes = readBuffer.GetData();
        const int64_t index = pair.position - first;
        if (checked && fits) {
            for (int32_t k = 0; k < got && fits; ++k)
                fits = FitsForm(hexString, opening, bytes[k], index + k, total);
        }
        pair.stored.Update(bytes, static_cast<size_t>(got));
        Reconstruct(step.treatment, bytes, got, index, total);
        pair.position += got;
    }
    return fits;
}

bool GpwHistoryCheckSumVerifier::CompareStamp(const GBuffer& stamp) {
    if (stamp.GetLength() < 12 || current == nullptr) return false;
    uint8_t digest[16];
    current->reconstructed.Finish(digest);
    return std::memcmp(digest, stamp.GetData(), 12) == 0;
}

bool GpwHistoryCheckSumVerifier::VerifySession(const GpwHistorySessionCertify1& session, int32_t index) {
    GBuffer stamp;
    if (!session.GetStamp(stamp)) return false;
    const int64_t length = session.GetHistoryLength();
    if (FileSize() < length) return false;
    current = nullptr;
    bool fits = true;
    try {
        std::vector<Step> plan;
        GpwSignaturePlaceholder placeholder;
        // The stored state: the one verified is what this check decides.
        if (session.GetStoredDocState() != GpwDocState::kRecordedAfterwards &&
            FindSignature(length, placeholder)) {
            // A ByteRange not found in the file cannot be put back.
            if (placeholder.byteRangeStart < 0) fits = false;
            plan.push_back({placeholder.contentsStart, Treatment::kAsStored});
            plan.push_back({placeholder.contentsEnd, Treatment::kZeroContents});
            plan.push_back({placeholder.byteRangeStart, Treatment::kAsStored});
            plan.push_back(
                {placeholder.byteRangeStart + kPlaceholderLength, Treatment::kByteRangePlaceholder});
            if (placeholder.byteRangeEnd - placeholder.byteRangeStart >= kPlaceholderLength)
                plan.push_back({placeholder.byteRangeEnd + 1, Treatment::kSpaces});
        }
        const int64_t own = FindOwnStamp(session, length);
        if (own >= 1) {
            plan.push_back({own, Treatment::kAsStored});
            plan.push_back({own + StampTextLength(), Treatment::kStoredOnly});
        }
        plan.push_back({length, Treatment::kAsStored});
        std::stable_sort(plan.begin(), plan.end(),
                         [](const Step& a, const Step& b) { return a.end < b.end; });
        // Steps that end where the one before ended (or outside the prefix)
        // cover no bytes: they go, so that no later step finds the digests
        // at its end and starts them again.
        std::vector<Step> steps;
        for (const Step& step : plan) {
            if (step.end < 0 || step.end > length) continue;
            if (!steps.empty() && step.end <= steps.back().end) continue;
            steps.push_back(step);
        }
        SelectDigestPair(index);
        reconstructing = false;
        fits = Advance(steps.front());
        current->reconstructed = current->stored;
        reconstructing = true;
        for (size_t i = 1; i < steps.size(); ++i) fits = Advance(steps[i]) && fits;
    } catch (const GException&) {
        // The digests hold what they read so far.
    }
    const bool same = CompareStamp(stamp);
    return same && fits;
}

bool GpwHistoryCheckSumVerifier::VerifyDocumentStamp(const GBuffer& stamp) {
    if (stamp.GetLength() != 20) return false;
    try {
        const auto* b = reinterpret_cast<const uint8_t*>(stamp.GetData());
        const int64_t length =
            (int64_t{b[12]} << 24) | (int64_t{b[13]} << 16) | (int64_t{b[14]} << 8) | int64_t{b[15]};
        if (FileSize() < length) return false;
        SelectDigestPair(-1);
        reconstructing = false;
        Advance({length, Treatment::kAsStored});
        current->reconstructed = current->stored;
        reconstructing = true;
        return CompareStamp(stamp);
    } catch (const GException&) {
        return false;
    }
}
