#include "certification/kp2/KP2ProofOfPreflight.h"

#include <algorithm>

#include "certification/kp2/KP2Constants.h"
#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2Properties.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Time.h"
#include "certification/kp2/KP2Toolkit.h"

namespace KP2 {

namespace {

// The ticket's properties in the order they are read, deleted and copied.
const char* const kTicket[] = {"profile_name",
                               "profile_creator",
                               "profile_creator_version",
                               "profile_format_version",
                               "preflight_results",
                               "preflight_results_description",
                               "preflight_executed_date",
                               "profile_fingerprint"};

std::string TicketPath(const char* name) { return Toolkit::GetGWGPrefix() + name; }

std::string Ticket(const XMPSource& xmp, const char* name) {
    std::string value;
    xmp.GetProperty(Toolkit::GetGWGNamespace(), TicketPath(name), &value);
    return value;
}

// An empty string matches an empty text; else the "x-default" text.
bool Matches(const std::string& value, const AltText& text) {
    if (value.empty() && text.IsEmpty()) return true;
    std::string chosen;
    return text.GetText("x-default", "x-default", chosen) && chosen == value;
}

std::string XDefault(const AltText& text) {
    std::string chosen;
    text.GetText("x-default", "x-default", chosen);
    return chosen;
}

bool IsGenerated(const Certificate& certificate) {
    const auto* preflight = dynamic_cast<const PreflightCertificate*>(&certificate);
    return preflight != nullptr && certificate.GetClassId() == "Preflight" &&
           certificate.GetClassVersion() == "1" &&
           certificate.GetTypeId() == Constants::kProofOfPreflightTypeId &&
           certificate.GetImplId() == Constants::kProofOfPreflightTypeId &&
           certificate.GetZones().size() == 1 && *certificate.GetZones().begin() == "/All" &&
           certificate.GetData().empty() && preflight->HasProofOfPreflight();
}

std::vector<Certificate*> ByTime(Root& container) {
    std::vector<Certificate*> list = container.GetCertificates();
    std::stable_sort(list.begin(), list.end(), CompareCertificateTimes);
    return list;
}

}  // namespace

PreflightCertificate::PreflightCertificate() { SetClassId("Preflight"); }

std::unique_ptr<Certificate> PreflightCertificate::Clone() const {
    return std::make_unique<PreflightCertificate>(*this);
}

const std::string& PreflightCertificateClass::GetClassId() const {
    static const std::string id = "Preflight";
    return id;
}

std::unique_ptr<Certificate> PreflightCertificateClass::NewCertificate() const {
    return std::make_unique<PreflightCertificate>();
}

void PreflightCertificateClass::ReadXMP(Root& container, const std::string& itemPath,
                                        Certificate& certificate) const {
    GenericCertificateClass::ReadXMP(container, itemPath, certificate);
    const std::string path =
        GXmpComposeStructFieldPath(Toolkit::GetNamespace(), itemPath, Toolkit::GetGWGNamespace(), "no_pop");
    std::string value;
    const bool noPop = container.GetSource().GetProperty(Toolkit::GetNamespace(), path, &value) &&
                       (value == "True" || value == "true" || value == "1");
    if (auto* preflight = dynamic_cast<PreflightCertificate*>(&certificate))
        preflight->SetHasProofOfPreflight(!noPop);
}

void PreflightCertificateClass::WriteXMP(const Certificate& certificate, Root& container,
                                         const std::string& itemPath) const {
    GenericCertificateClass::WriteXMP(certificate, container, itemPath);
    const auto* preflight = dynamic_cast<const PreflightCertificate*>(&certificate);
    if (preflight == nullptr || preflight->HasProofOfPreflight()) return;
    container.GetXMP().SetProperty(
        Toolkit::GetNamespace(),
        GXmpComposeStructFieldPath(Toolkit::GetNamespace(), itemPath, Toolkit::GetGWGNamespace(), "no_pop"),
        "True", 0);
}

std::unique_ptr<ProofOfPreflight> ProofOfPreflight::Read(const XMPSource& xmp) {
    Toolkit::RegisterNamespaces();
    std::string values[8];
    for (size_t i = 0; i < 8; ++i) values[i] = Ticket(xmp, kTicket[i]);
    const std::string& name = values[0];
    if (name.empty()) {
        for (size_t i = 1; i < 8; ++i)
            if (!values[i].empty()) throw SimpleException(Code::kTicketPropertyMissing);
        return nullptr;
    }
    for (size_t i : {1, 2, 3, 4, 6, 7})
        if (values[i].empty()) throw SimpleException(Code::kTicketPropertyMissing);
    auto record = std::make_unique<ProofOfPreflight>();
    record->profileName = values[0];
    record->profileCreator = values[1];
    record->profileCreatorVersion = values[2];
    record->profileFormatVersion = values[3];
    record->resultsDescription = values[5];
    record->profileFingerprint = values[7];
    int32_t results = kStateUnknown;
    try {
        results = TextToState(values[4]);
    } catch (const SimpleException&) {
        throw SimpleException(Code::kTicketPropertyInvalid);
    }
    if (results == kStateUnknown) throw SimpleException(Code::kTicketPropertyInvalid);
    record->results = results;
    XmpDateTime date{};
    try {
        if (!xmp.GetPropertyDate(Toolkit::GetGWGNamespace(), TicketPath("preflight_executed_date"), &date))
            throw SimpleException(Code::kTicketPropertyInvalid);
    } catch (const GXmpError&) {
        throw SimpleException(Code::kTicketPropertyInvalid);
    }
    record->executedDate = DateFromXMP(date);
    if (IsZeroTime(record->executedDate)) throw SimpleException(Code::kTicketPropertyInvalid);
    return record;
}

bool ProofOfPreflight::operator==(const ProofOfPreflight& other) const {
    return profileName == other.profileName && profileCreator == other.profileCreator &&
           profileCreatorVersion == other.profileCreatorVersion &&
           profileFormatVersion == other.profileFormatVersion &&
           profileFingerprint == other.profileFingerprint && resultsDescription == other.resultsDescription &&
           TimeToSeconds(executedDate) == TimeToSeconds(other.executedDate) && results == other.results;
}

bool IsProofOfPreflightCertificate(const Certificate& certificate) {
    const auto* preflight = dynamic_cast<const PreflightCertificate*>(&certificate);
    return certificate.GetClassId() == "Preflight" && preflight != nullptr &&
           preflight->HasProofOfPreflight() && !certificate.GetDataDesc().GetPairs().empty() &&
           !certificate.GetImplDesc().GetPairs().empty() && !certificate.GetImplVersion().empty() &&
           !certificate.GetTypeVersion().empty() && !certificate.GetFingerprint().empty() &&
           certificate.GetState() != kStateUnknown && !IsZeroTime(certificate.GetTime()) &&
           !certificate.IsTouched();
}

bool CompareCertificateTimes(const Certificate* a, const Certificate* b) {
    const bool aHas = !IsZeroTime(a->GetTime());
    const bool bHas = !IsZeroTime(b->GetTime());
    if (aHas != bHas) return aHas;
    if (!aHas) return false;
    return TimeToSeconds(a->GetTime()) > TimeToSeconds(b->GetTime());
}

Certificate* Root::GetProofOfPreflightCertificate() {
    for (Certificate* certificate : ByTime(*this))
        if (IsProofOfPreflightCertificate(*certificate)) return certificate;
    return nullptr;
}

std::unique_ptr<Certificate> Root::MakeProofOfPreflightCertificate(const ProofOfPreflight& record) {
    std::vector<Certificate*> sorted = ByTime(*this);
    if (!sorted.empty() && IsProofOfPreflightCertificate(*sorted.front())) {
        const Certificate& newest = *sorted.front();
        if (Matches(record.profileName, newest.GetDataDesc()) &&
            Matches(record.profileCreator, newest.GetImplDesc()) &&
            Matches(record.resultsDescription, newest.GetStateDesc()) &&
            record.profileCreatorVersion == newest.GetImplVersion() &&
            record.profileFormatVersion == newest.GetTypeVersion() &&
            record.profileFingerprint == newest.GetFingerprint() && record.results == newest.GetState() &&
            TimeToSeconds(record.executedDate) == TimeToSeconds(newest.GetTime()))
            return nullptr;
    }
    auto made = std::make_unique<PreflightCertificate>();
    const std::string& language = Toolkit::GetDefaultLanguage();
    auto single = [&language](AltText& text, const std::string& value) {
        text.GetPairs().clear();
        text.SetText(std::string(), language, value);
    };
    made->SetTypeId(Constants::kProofOfPreflightTypeId);
    made->SetImplId(Constants::kProofOfPreflightTypeId);
    single(made->GetTypeDesc(), "GWG Universal Proof of Preflight ticket");
    single(made->GetStatementDesc(), "Conforms to the " + record.profileName + " preflight profile");
    single(made->GetDataDesc(), record.profileName);
    single(made->GetImplDesc(), record.profileCreator);
    made->SetImplVersion(record.profileCreatorVersion);
    made->SetTypeVersion(record.profileFormatVersion);
    made->SetState(record.results);
    if (!record.resultsDescription.empty()) single(made->GetStateDesc(), record.resultsDescription);
    made->SetTime(record.executedDate);
    made->SetFingerprint(record.profileFingerprint);
    made->SetClassVersion("1");
    made->GetZones() = {"/All"};
    made->SetHasProofOfPreflight(true);
    return made;
}

bool Root::RemoveGeneratedProofOfPreflightCertificates() {
    bool removed = false;
    for (Certificate* certificate : GetCertificates()) {
        if (!IsGenerated(*certificate)) continue;
        RemoveCertificate(certificate);
        removed = true;
    }
    return removed;
}

void Root::WriteProofOfPreflight(GXmpMeta& target) {
    Toolkit::RegisterNamespaces();
    const std::string& ns = Toolkit::GetGWGNamespace();
    Certificate* proof = GetProofOfPreflightCertificate();
    if (proof == nullptr) {
        for (const char* name : kTicket) target.DeleteProperty(ns, TicketPath(name));
        return;
    }
    target.SetProperty(ns, TicketPath("profile_name"), XDefault(proof->GetDataDesc()), 0);
    target.SetProperty(ns, TicketPath("profile_creator"), XDefault(proof->GetImplDesc()), 0);
    target.SetProperty(ns, TicketPath("profile_creator_version"), proof->GetImplVersion(), 0);
    target.SetProperty(ns, TicketPath("profile_format_version"), proof->GetTypeVersion(), 0);
    target.SetProperty(ns, TicketPath("preflight_results"), StateToText(proof->GetState()), 0);
    if (!proof->GetStateDesc().GetPairs().empty())
        target.SetProperty(ns, TicketPath("preflight_results_description"), XDefault(proof->GetStateDesc()),
                           0);
    target.SetProperty(ns, TicketPath("preflight_executed_date"), GXmpFormatDate(DateToXMP(proof->GetTime())),
                       0);
    target.SetProperty(ns, TicketPath("profile_fingerprint"), proof->GetFingerprint(), 0);
}

void CopyProofOfPreflight(const GXmpMeta& source, GXmpMeta& target) {
    if (source.Get() == target.Get()) return;
    Toolkit::RegisterNamespaces();
    const std::string& ns = Toolkit::GetGWGNamespace();
    for (const char* name : kTicket) {
        std::string value;
        uint32_t options = 0;
        if (source.GetProperty(ns, TicketPath(name), &value, &options) && !(options & kOptComposite)) {
            target.SetProperty(ns, TicketPath(name), value, 0);
        } else {
            target.DeleteProperty(ns, TicketPath(name));
        }
    }
}

bool Root::TakeOverProofOfPreflight(const GXmpMeta& source) {
    std::unique_ptr<ProofOfPreflight> theirs = ProofOfPreflight::Read(source);
    std::unique_ptr<ProofOfPreflight> ours = ProofOfPreflight::Read(xmp);
    std::unique_ptr<Certificate> made;
    if (theirs && (!ours || *ours != *theirs)) made = MakeProofOfPreflightCertificate(*theirs);
    CopyProofOfPreflight(source, xmp);
    if (!made) return false;
    RemoveGeneratedProofOfPreflightCertificates();
    if (GetActiveSession() == nullptr || pending) {
        pending = std::move(made);
    } else {
        AddCertificate(std::move(made));
    }
    return true;
}

}  // namespace KP2
