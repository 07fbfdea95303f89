#include "certification/sessions/GpwCertificateInSession.h"

#include <istream>
#include <streambuf>
#include <string>

#include "base/core/GUUIDGenerator.h"
#include "base/io/GEncoding.h"
#include "base/io/GInStream.h"
#include "certification/kp2/KP2Certificate.h"
#include "certification/kp2/KP2ProofOfPreflight.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/sessions/EditCategoryTable.h"
#include "certification/sessions/GpwApplicationRegistry.h"
#include "certification/sessions/GpwCertificateTypeRegistry.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/sessions/GpwSession.h"

namespace {

std::string ToStd(const GBuffer& bytes) {
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

GBuffer ToBuffer(const std::string& bytes) { return GBuffer(bytes.data(), static_cast<int>(bytes.size())); }

GString FromUTF8(const std::string& text) {
    return GString::FromUTF8(text.data(), static_cast<int>(text.size()));
}

std::string ToUTF8(const GString& text) { return ToStd(text.ToBuffer(GEncoding::GetUTF8())); }

bool IsUTF8(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t extra = 0;
        uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            point = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            point = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        if (bytes.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        if ((extra == 2 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF))) ||
            (extra == 3 && (point < 0x10000 || point > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

bool IsZeroTime(const std::tm& time) {
    return time.tm_year == 0 && time.tm_mon == 0 && time.tm_mday == 0 && time.tm_hour == 0 &&
           time.tm_min == 0 && time.tm_sec == 0;
}

// Reads a GInStream as a standard stream, 32 KB at a time.
class GInStreamStreamBuf : public std::streambuf {
public:
    explicit GInStreamStreamBuf(GInStream& in) : in(in) {}
    GInStreamStreamBuf(const GInStreamStreamBuf&) = delete;
    GInStreamStreamBuf& operator=(const GInStreamStreamBuf&) = delete;

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        buffer.SetLength(0);
        const int32_t got = in.Read(buffer, kSize);
        if (got <= 0 || buffer.GetLength() <= 0) return traits_type::eof();
        char* first = const_cast<char*>(buffer.GetData());
        setg(first, first, first + buffer.GetLength());
        return traits_type::to_int_type(*gptr());
    }

private:
    static constexpr int32_t kSize = 32768;
    GInStream& in;
    GBuffer buffer;
};

GpwCertificateKind KindOf(const KP2::Certificate& certificate) {
    if (certificate.GetClassVersion() != "1") return GpwCertificateKind::kOther;
    if (certificate.GetClassId().empty()) return GpwCertificateKind::kGeneric;
    if (certificate.GetClassId() == "Preflight") return GpwCertificateKind::kPreflight;
    return GpwCertificateKind::kOther;
}

// One generator per thread: it reads the machine's address once, and its
// timestamps stay apart for ids made in one burst.
GBuffer NewInstanceId() {
    thread_local GUUIDGenerator generator;
    GBuffer id;
    generator.GenerateHex(id);
    return id;
}

}  // namespace

GpwCertificateHost::~GpwCertificateHost() = default;

GpwCertificateInSession::GpwCertificateInSession(const GpwCertificateID& record, GpwCertificateHost& host)
    : host(&host), certificate(nullptr), type(record), instanceId(NewInstanceId()) {
    if (record.GetKind() == GpwCertificateKind::kPreflight)
        owned = std::make_unique<KP2::PreflightCertificate>();
    else
        owned = std::make_unique<KP2::GenericCertificate>();
    certificate = owned.get();
    certificate->SetTypeId(ToStd(record.GetTypeId()));
    certificate->SetTypeVersion(ToStd(record.GetVersion()));
    certificate->GetTypeDesc().Clear(ToUTF8(record.GetDescription()));
    SetImplementation();
}

GpwCertificateInSession::GpwCertificateInSession(KP2::Certificate& wrapped, GpwCertificateHost& host)
    : host(&host),
      certificate(&wrapped),
      type(ToBuffer(wrapped.GetTypeId()), ToBuffer(wrapped.GetTypeVersion()),
           FromUTF8(wrapped.GetTypeDesc().GetDefaultText()), KindOf(wrapped)),
      instanceId(NewInstanceId()) {}

GpwCertificateInSession::~GpwCertificateInSession() = default;

std::unique_ptr<KP2::Certificate> GpwCertificateInSession::ReleaseKP2Certificate() {
    return std::move(owned);
}

GADoc GpwCertificateInSession::GetDocument() const { return host->GetDocument(); }

void GpwCertificateInSession::SetImplementation() {
    int32_t application = GpwCertificateTypeRegistry::GetApplication(type.GetTypeId());
    if (application < 0 || !GpwApplicationRegistry::Contains(application)) {
        const GpwCertifyWorkflowInterface* facade = GpwCertifyWorkflowInterface::GetInstance();
        application = facade ? facade->GetOwnApplicationId() : -1;
    }
    const GpwApplicationInfo* info = GpwApplicationRegistry::Find(application);
    if (!info) return;
    certificate->SetImplId(ToUTF8(info->identifier));
    certificate->SetImplVersion(ToUTF8(info->version));
    certificate->GetImplDesc().Clear(ToUTF8(info->GetApplicationText()));
}

void GpwCertificateInSession::MarkChanged() const {
    GADoc doc = host->GetDocument();
    if (doc.IsValid()) doc.SetModified(true);
}

void GpwCertificateInSession::PrepareChange() {
    KP2::Root* container = host->GetContainer();
    KP2::Session* holder = certificate->GetSession();
    if (!container || !holder || holder == container->GetActiveSession()) return;
    const std::vector<KP2::Certificate*> list = container->GetCertificates();
    size_t position = 0;
    while (position < list.size() && list[position] != certificate) ++position;
    if (position == list.size()) return;

    GpwSessionState sessionState = GpwSessionState::kInWorkflow;
    bool touched = certificate->IsTouched();
    GpwCertificateState state = GpwCertificateStateFromKP2(certificate->GetState());
    const bool known = GpwCertifyWorkflowInterface::GetInstance() &&
                       GpwCertifyWorkflowInterface::GetInstance()->GetCertificateStatus(
                           host->GetDocument(), instanceId, sessionState, touched, state);

    std::unique_ptr<KP2::Certificate> clone = certificate->Clone();
    KP2::Certificate* fresh = clone.get();
    container->RemoveCertificateAt(position);
    container->InsertCertificate(position, std::move(clone));
    certificate = fresh;
    SetImplementation();
    if (known && sessionState == GpwSessionState::kInWorkflow && !touched)
        certificate->SetState(GpwCertificateStateToKP2(state));
    MarkChanged();
}

void GpwCertificateInSession::SetTypeVersion(const GBuffer& version) {
    if (version == type.GetVersion()) return;
    PrepareChange();
    certificate->SetTypeVersion(ToStd(version));
    type.SetVersion(version);
    MarkChanged();
}

void GpwCertificateInSession::SetTypeDescription(const GString& description) {
    if (description == type.GetDescription()) return;
    PrepareChange();
    certificate->GetTypeDesc().Clear(ToUTF8(description));
    type.SetDescription(description);
    MarkChanged();
}

void GpwCertificateInSession::GetImplementationDescription(GString& text) const {
    text = FromUTF8(certificate->GetImplDesc().GetDefaultText());
}

GpwSession* GpwCertificateInSession::GetSession() const {
    KP2::Session* holder = certificate->GetSession();
    return holder ? host->FindSession(holder) : nullptr;
}

void GpwCertificateInSession::SetState(GpwCertificateState state) {
    const int32_t value = GpwCertificateStateToKP2(state);
    if (value == certificate->GetState() && !certificate->IsTouched()) return;
    PrepareChange();
    certificate->SetState(value);
    MarkChanged();
}

GpwCertificateState GpwCertificateInSession::GetState() const {
    return GpwCertificateStateFromKP2(certificate->GetState());
}

void GpwCertificateInSession::GetStateDescription(GString& text) const {
    text = FromUTF8(certificate->GetStateDesc().GetDefaultText());
}

void GpwCertificateInSession::SetStateDescription(const GString& text) {
    GString current;
    GetStateDescription(current);
    if (current == text) return;
    PrepareChange();
    certificate->GetStateDesc().Clear(ToUTF8(text));
}

bool GpwCertificateInSession::IsTouched() const { return certificate->IsTouched(); }

bool GpwCertificateInSession::HasData(const GName& key) const {
    return certificate->GetData().count(ToStd(key.GetText())) != 0;
}

void GpwCertificateInSession::SetData(const GName& key, const GBuffer& value, GpwCertificateDataType type) {
    const std::string bytes = ToStd(value);
    int32_t kind = KP2::DataValue::kReference;
    switch (type) {
        case GpwCertificateDataType::kText:
            kind = KP2::DataValue::kText;
            break;
        case GpwCertificateDataType::kBinary:
            kind = KP2::DataValue::kBinary;
            break;
        case GpwCertificateDataType::kAutomatic:
            if (bytes.size() <= 100) kind = IsUTF8(bytes) ? KP2::DataValue::kText : KP2::DataValue::kBinary;
            break;
        case GpwCertificateDataType::kReference:
            break;
    }
    const std::string name = ToStd(key.GetText());
    auto& data = certificate->GetData();
    auto found = data.find(name);
    if (found != data.end() && found->second.GetKind() == kind && kind != KP2::DataValue::kReference &&
        found->second.GetRawValue() == bytes)
        return;
    PrepareChange();
    KP2::DataValue made(bytes, kind, host->GetContainer());
    certificate->GetData()[name] = made;
    MarkChanged();
}

void GpwCertificateInSession::SetDataFromStream(const GName& key, std::unique_ptr<GInStream> stream) {
    if (!stream) {
        RemoveData(key);
        return;
    }
    PrepareChange();
    GInStreamStreamBuf buffer(*stream);
    std::istream in(&buffer);
    KP2::DataValue made = KP2::DataValue::FromStream(in, host->GetContainer());
    certificate->GetData()[ToStd(key.GetText())] = made;
    MarkChanged();
}

void GpwCertificateInSession::GetData(const GName& key, GBuffer& value, GpwCertificateDataType& type) const {
    const auto& data = certificate->GetData();
    auto found = data.find(ToStd(key.GetText()));
    if (found == data.end()) {
        value = GBuffer();
        return;
    }
    std::string bytes;
    found->second.GetValue(bytes);
    value = ToBuffer(bytes);
    switch (found->second.GetKind()) {
        case KP2::DataValue::kText:
            type = GpwCertificateDataType::kText;
            break;
        case KP2::DataValue::kBinary:
            type = GpwCertificateDataType::kBinary;
            break;
        case KP2::DataValue::kReference:
            type = GpwCertificateDataType::kReference;
            break;
        default:
            type = GpwCertificateDataType::kAutomatic;
            break;
    }
}

void GpwCertificateInSession::RemoveData(const GName& key) {
    if (!HasData(key)) return;
    PrepareChange();
    certificate->GetData().erase(ToStd(key.GetText()));
    MarkChanged();
}

void GpwCertificateInSession::RemoveAllData() {
    if (certificate->GetData().empty()) return;
    PrepareChange();
    certificate->GetData().clear();
    MarkChanged();
}

void GpwCertificateInSession::SetDataDescription(const GString& text) {
    GString current;
    GetDataDescription(current);
    if (current == text) return;
    PrepareChange();
    certificate->GetDataDesc().Clear(ToUTF8(text));
}

void GpwCertificateInSession::GetDataDescription(GString& text) const {
    text = FromUTF8(certificate->GetDataDesc().GetDefaultText());
}

void GpwCertificateInSession::SetFingerprint(const GBuffer& fingerprint) {
    const std::string value = ToStd(fingerprint);
    if (value == certificate->GetFingerprint()) return;
    PrepareChange();
    certificate->SetFingerprint(value);
}

void GpwCertificateInSession::GetFingerprint(GBuffer& fingerprint) const {
    fingerprint = ToBuffer(certificate->GetFingerprint());
}

void GpwCertificateInSession::CopyDataTo(GpwCertificate& other) const {
    for (const auto& entry : certificate->GetData()) {
        GName key;
        key.Assign(ToBuffer(entry.first));
        GBuffer value;
        GpwCertificateDataType type = GpwCertificateDataType::kAutomatic;
        GetData(key, value, type);
        other.SetData(key, value, type);
    }
}

void GpwCertificateInSession::SetZones(uint32_t categories) {
    uint32_t current = 0;
    GetZones(current);
    if (current == categories) return;
    PrepareChange();
    std::set<std::string> paths;
    EditCategoryTable::PathsFromBits(categories, paths);
    certificate->GetZones() = paths;
    MarkChanged();
}

void GpwCertificateInSession::GetZones(uint32_t& categories) const {
    categories = EditCategoryTable::BitsFromPaths(certificate->GetZones());
}

void GpwCertificateInSession::GetStatementDescription(GString& text) const {
    text = FromUTF8(certificate->GetStatementDesc().GetDefaultText());
}

void GpwCertificateInSession::SetStatementDescription(const GString& text) {
    GString current;
    GetStatementDescription(current);
    if (current == text) return;
    PrepareChange();
    certificate->GetStatementDesc().Clear(ToUTF8(text));
    MarkChanged();
}

bool GpwCertificateInSession::GetTime(GDateValue& time) const {
    if (IsZeroTime(certificate->GetTime())) return false;
    time = GDateValue(certificate->GetTime(), true);
    return true;
}

// The composite.

GpwCertificateComposite::GpwCertificateComposite(GpwCertificate* legacy, GpwCertificateInSession* inSession)
    : legacy(legacy), inSession(inSession) {}

bool GpwCertificateComposite::IsLegacyKey(const GName& key) {
    static const GName keys[] = {GName("PDFProfile"), GName("ReportDatabase1"), GName("ReportDatabase2"),
                                 GName("SignOffDatabase2")};
    for (const GName& known : keys) {
        if (key == known) return true;
    }
    return false;
}

GpwCertificate& GpwCertificateComposite::Route(const GName& key) const {
    return IsLegacyKey(key) ? *legacy : static_cast<GpwCertificate&>(*inSession);
}

GBuffer GpwCertificateComposite::GetInstanceID() const { return inSession->GetInstanceID(); }
GADoc GpwCertificateComposite::GetDocument() const { return inSession->GetDocument(); }
const GpwCertificateID& GpwCertificateComposite::GetCertificateID() const {
    return inSession->GetCertificateID();
}
void GpwCertificateComposite::SetTypeVersion(const GBuffer& version) { inSession->SetTypeVersion(version); }
void GpwCertificateComposite::SetTypeDescription(const GString& description) {
    inSession->SetTypeDescription(description);
}

void GpwCertificateComposite::GetImplementationDescription(GString& text) const {
    inSession->GetImplementationDescription(text);
    if (text.IsEmpty()) legacy->GetImplementationDescription(text);
}

GpwSession* GpwCertificateComposite::GetSession() const { return legacy->GetSession(); }

void GpwCertificateComposite::SetState(GpwCertificateState state) {
    legacy->SetState(state);
    inSession->SetState(state);
}

GpwCertificateState GpwCertificateComposite::GetState() const { return legacy->GetState(); }

void GpwCertificateComposite::GetStateDescription(GString& text) const {
    inSession->GetStateDescription(text);
    if (text.IsEmpty()) legacy->GetStateDescription(text);
}

void GpwCertificateComposite::SetStateDescription(const GString& text) {
    inSession->SetStateDescription(text);
}
bool GpwCertificateComposite::HasData(const GName& key) const { return Route(key).HasData(key); }
void GpwCertificateComposite::SetData(const GName& key, const GBuffer& value, GpwCertificateDataType type) {
    Route(key).SetData(key, value, type);
}
void GpwCertificateComposite::SetDataFromStream(const GName& key, std::unique_ptr<GInStream> stream) {
    Route(key).SetDataFromStream(key, std::move(stream));
}
void GpwCertificateComposite::GetData(const GName& key, GBuffer& value, GpwCertificateDataType& type) const {
    Route(key).GetData(key, value, type);
}
void GpwCertificateComposite::RemoveData(const GName& key) { Route(key).RemoveData(key); }

void GpwCertificateComposite::RemoveAllData() {
    inSession->RemoveAllData();
    legacy->RemoveAllData();
}

void GpwCertificateComposite::SetDataDescription(const GString& text) { inSession->SetDataDescription(text); }

void GpwCertificateComposite::GetDataDescription(GString& text) const {
    inSession->GetDataDescription(text);
    if (text.IsEmpty()) legacy->GetDataDescription(text);
}

void GpwCertificateComposite::SetFingerprint(const GBuffer& fingerprint) {
    inSession->SetFingerprint(fingerprint);
}
void GpwCertificateComposite::GetFingerprint(GBuffer& fingerprint) const {
    inSession->GetFingerprint(fingerprint);
}

void GpwCertificateComposite::CopyDataTo(GpwCertificate& other) const {
    legacy->CopyDataTo(other);
    inSession->CopyDataTo(other);
}

void GpwCertificateComposite::SetZones(uint32_t categories) { inSession->SetZones(categories); }
void GpwCertificateComposite::GetZones(uint32_t& categories) const { inSession->GetZones(categories); }

void GpwCertificateComposite::GetStatementDescription(GString& text) const {
    inSession->GetStatementDescription(text);
    if (text.IsEmpty()) legacy->GetStatementDescription(text);
}

void GpwCertificateComposite::SetStatementDescription(const GString& text) {
    inSession->SetStatementDescription(text);
}

bool GpwCertificateComposite::GetTime(GDateValue& time) const {
    return inSession->GetTime(time) || legacy->GetTime(time);
}
