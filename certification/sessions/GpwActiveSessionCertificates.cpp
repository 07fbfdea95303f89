#include "certification/sessions/GpwActiveSessionCertificates.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

#include "certification/kp2/KP2Root.h"
#include "certification/sessions/EditCategoryTable.h"
#include "certification/sessions/GpwActiveSessionCertify2.h"
#include "certification/sessions/GpwCertificateLegacyPreflight.h"

namespace {

const GName& MirrorKey() {
    static const GName key("Legacy");
    return key;
}

// Changes made inside do not count as unsaved changes; the scope closes
// also when an exception leaves it.
class KeepModified {
public:
    explicit KeepModified(GADoc value) : doc(std::move(value)) { doc.BeginKeepModified(); }
    ~KeepModified() {
        try {
            doc.EndKeepModified();
        } catch (...) {
        }
    }
    KeepModified(const KeepModified&) = delete;
    KeepModified& operator=(const KeepModified&) = delete;

private:
    GADoc doc;
};

}  // namespace

GpwLegacyCertificateSide::~GpwLegacyCertificateSide() = default;

GpwActiveSessionCertificates::GpwActiveSessionCertificates(GpwCertificateHost& host,
                                                           GpwActiveSessionCertify2& part2,
                                                           GpwLegacyCertificateSide& part1)
    : host(host), part2(part2), part1(part1) {}

GpwActiveSessionCertificates::~GpwActiveSessionCertificates() = default;

bool GpwActiveSessionCertificates::IsOfType(const GpwCertificate& certificate, const GpwCertificateID& type) {
    const GpwCertificateID& own = certificate.GetCertificateID();
    return own.GetTypeId() == type.GetTypeId() && own.GetMajorVersion() == type.GetMajorVersion();
}

bool GpwActiveSessionCertificates::HasMirrorMark(const GpwCertificate& certificate) {
    if (!certificate.HasData(MirrorKey())) return false;
    GBuffer value;
    GpwCertificateDataType type = GpwCertificateDataType::kAutomatic;
    certificate.GetData(MirrorKey(), value, type);
    return value == GBuffer("true");
}

void GpwActiveSessionCertificates::SetMirrorMark(GpwCertificate& certificate) {
    certificate.SetData(MirrorKey(), GBuffer("true"), GpwCertificateDataType::kText);
}

void GpwActiveSessionCertificates::RemoveMirrorMark(GpwCertificate& certificate) {
    if (certificate.HasData(MirrorKey())) certificate.RemoveData(MirrorKey());
}

std::unique_ptr<GpwCertificateInSession> GpwActiveSessionCertificates::NewFace(
    const GpwCertificateID& type) const {
    return std::make_unique<GpwCertificateInSession>(type, host);
}

size_t GpwActiveSessionCertificates::PositionOf(const GpwCertificate* element) const {
    auto found = std::find(list.begin(), list.end(), element);
    if (found == list.end()) throw std::logic_error("certificate not in the list");
    return static_cast<size_t>(found - list.begin());
}

void GpwActiveSessionCertificates::Build() {
    if (built) return;
    std::vector<GpwCertificateInSession*> faces;
    part2.GetCertificates(faces);
    const GpwCertificateID& legacyType = GpwCertificateLegacyPreflight::GetLegacyType();
    list.clear();
    for (GpwCertificateInSession* face : faces) {
        if (composite == nullptr && IsOfType(*face, legacyType) && HasMirrorMark(*face)) {
            composite =
                std::make_unique<GpwCertificateComposite>(part1.GetLegacyPreflightCertificate(true), face);
            list.push_back(composite.get());
        } else {
            list.push_back(face);
        }
    }
    GpwCertificate* legacy = composite == nullptr ? part1.GetLegacyPreflightCertificate(false) : nullptr;
    if (legacy != nullptr) {
        KeepModified scope(host.GetDocument());
        auto face = NewFace(legacy->GetCertificateID());
        SetMirrorMark(*face);
        face->SetState(legacy->GetState());
        GString text;
        legacy->GetStatementDescription(text);
        face->SetStatementDescription(text);
        legacy->GetStateDescription(text);
        face->SetStateDescription(text);
        legacy->GetDataDescription(text);
        face->SetDataDescription(text);
        GpwCertificateInSession* mirror = face.get();
        part2.AddCertificate(std::move(face));
        composite = std::make_unique<GpwCertificateComposite>(legacy, mirror);
        list.push_back(composite.get());
    }
    built = true;
}

void GpwActiveSessionCertificates::ResetCertificates() {
    if (!built) return;
    parkedFace.reset();
    parkedComposite.reset();
    composite.reset();
    list.clear();
    part2.ClearFaces();
    built = false;
}

void GpwActiveSessionCertificates::GetCertificates(std::vector<GpwCertificate*>& out) {
    Build();
    out = list;
}

size_t GpwActiveSessionCertificates::GetCertificateCount() const { return part2.GetCertificateCount(); }

void GpwActiveSessionCertificates::AddCertificate(std::unique_ptr<GpwCertificateInSession> face) {
    Build();
    GpwCertificateInSession* added = face.get();
    part2.AddCertificate(std::move(face));
    list.push_back(added);
}

void GpwActiveSessionCertificates::RemoveCertificate(size_t index) {
    Build();
    if (index >= list.size()) throw std::out_of_range("certificate index");
    if (composite != nullptr && list[index] == composite.get()) {
        auto face = NewFace(GpwCertificateLegacyPreflight::GetLegacyType());
        GpwCopyCertificate(*composite, *face, true);
        parkedFace = std::move(face);
        parkedComposite = std::move(composite);
        // The parked composite keeps answering from the copy: the legacy
        // certificate is gone after the next step.
        parkedComposite->SetInSession(parkedFace.get());
        parkedComposite->SetLegacy(parkedFace.get());
        part1.RemoveLegacyPreflightCertificate();
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    part2.RemoveCertificateAt(index);
}

size_t GpwActiveSessionCertificates::MoveCertificate(size_t index, int64_t offset) {
    Build();
    if (index >= list.size()) throw std::out_of_range("certificate index");
    const size_t target = part2.MoveCertificate(index, offset);
    GpwCertificate* element = list[index];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(target), element);
    return target;
}

int64_t GpwActiveSessionCertificates::FindCertificateOfType(const GpwCertificateID& type) {
    Build();
    for (size_t i = 0; i < list.size(); ++i) {
        if (IsOfType(*list[i], type)) return static_cast<int64_t>(i);
    }
    return -1;
}

GpwCertificate* GpwActiveSessionCertificates::GetProofOfPreflightCertificate() {
    Build();
    KP2::Root& root = part2.GetRoot();
    KP2::Certificate* proof = root.GetProofOfPreflightCertificate();
    if (proof == nullptr) return nullptr;
    const std::vector<KP2::Certificate*> all = root.GetCertificates();
    auto found = std::find(all.begin(), all.end(), proof);
    if (found == all.end()) return nullptr;
    const size_t position = static_cast<size_t>(found - all.begin());
    return position < list.size() ? list[position] : nullptr;
}

bool GpwActiveSessionCertificates::CloseCertificatesVersion2() {
    Build();
    if (composite == nullptr) return false;
    KeepModified scope(host.GetDocument());
    auto face = NewFace(composite->GetCertificateID());
    GpwCopyCertificate(*composite, *face, true);
    RemoveMirrorMark(*face);
    const size_t position = PositionOf(composite.get());
    composite.reset();
    part1.RemoveLegacyPreflightCertificate();
    list[position] = face.get();
    part2.RemoveCertificateAt(position);
    part2.InsertCertificate(position, std::move(face));
    return true;
}

bool GpwActiveSessionCertificates::CloseCertificatesVersion1() {
    const GpwCertificateID& legacyType = GpwCertificateLegacyPreflight::GetLegacyType();
    const int64_t found = FindCertificateOfType(legacyType);
    if (found < 0) return CloseCertificatesVersion2();
    const size_t a = static_cast<size_t>(found);
    if (composite != nullptr) {
        const size_t c = PositionOf(composite.get());
        if (c == a) return false;
        KeepModified scope(host.GetDocument());
        auto spare = NewFace(legacyType);
        GpwCopyCertificate(*composite, *spare, true);
        RemoveMirrorMark(*spare);
        GpwCopyCertificate(*list[a], *composite, true);
        // The copy emptied the composite's data: it stays the mirror.
        SetMirrorMark(*composite);
        GpwCopyCertificate(*spare, *list[a], true);
        // a is the first of the type, so c > a: after the first move the
        // composite sits at c - 1.
        MoveCertificate(a, static_cast<int64_t>(c - a));
        MoveCertificate(c - 1, static_cast<int64_t>(a) - static_cast<int64_t>(c - 1));
        return true;
    }
    KeepModified scope(host.GetDocument());
    GpwCertificate* legacy = part1.GetLegacyPreflightCertificate(true);
    auto face = NewFace(legacy->GetCertificateID());
    SetMirrorMark(*face);
    composite = std::make_unique<GpwCertificateComposite>(legacy, face.get());
    GpwCopyCertificate(*list[a], *composite, false);
    part2.RemoveCertificateAt(a);
    part2.InsertCertificate(a, std::move(face));
    list[a] = composite.get();
    return true;
}

bool GpwActiveSessionCertificates::TouchZones(uint32_t categories) {
    Build();
    std::set<std::string> paths;
    EditCategoryTable::PathsFromBits(categories, paths);
    const bool result = part2.GetRoot().TouchZones(paths);
    if (composite != nullptr) {
        uint32_t zones = 0;
        composite->GetZones(zones);
        if ((zones & categories) != 0) {
            part1.SetDocState(GpwDocState::kDefault);
            part1.DropUnreportedEditRecords();
        }
    }
    return result;
}
