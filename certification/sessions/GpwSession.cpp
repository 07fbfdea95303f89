#include "certification/sessions/GpwSession.h"

#include <string>

#include "base/io/GEncoding.h"
#include "base/io/GMemoryInStream.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2User.h"
#include "pdf/objects/GAStream.h"
#include "presets/actionlists/GmProfile.h"

namespace {

GString FromUTF8(const std::string& text) {
    return GString::FromUTF8(text.data(), static_cast<int>(text.size()));
}

std::string ToUTF8(const GString& text) {
    GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(reinterpret_cast<const char*>(bytes.GetData()),
                       static_cast<size_t>(bytes.GetLength()));
}

bool IsZeroTime(const std::tm& time) {
    return time.tm_year == 0 && time.tm_mon == 0 && time.tm_mday == 0 && time.tm_hour == 0 &&
           time.tm_min == 0 && time.tm_sec == 0;
}

std::unique_ptr<GInStream> EmptyStream() { return std::make_unique<GMemoryInStream>(new GBuffer()); }

}  // namespace

const GName& GpwSessionTypeName(GpwSessionKind kind) {
    static const GName active("GpwActiveSession");
    static const GName history("GpwHistorySession");
    static const GName unknown("GpwSessionUnknown");
    switch (kind) {
        case GpwSessionKind::kActive:
            return active;
        case GpwSessionKind::kHistory:
            return history;
        case GpwSessionKind::kUnknown:
            break;
    }
    return unknown;
}

GpwSession::~GpwSession() = default;

GDateValue GpwSession::UnsetDate() {
    GDateValue date;
    date.SetDate(1, 1, 1900, false);
    return date;
}

// The version-1 part.

GpwSessionCertify1::GpwSessionCertify1(GpwSessionManager* manager, GpwSessionCertify1* previous)
    : previous(previous), manager(manager) {}

GpwSessionCertify1::~GpwSessionCertify1() = default;

GADict GpwSessionCertify1::GetProfile() const {
    for (const GpwSessionCertify1* part = this; part; part = part->previous) {
        if (part->ownProfile) return part->ownProfileDict;
    }
    return GADict();
}

bool GpwSessionCertify1::GetProfileName(GString& name) const {
    name.Clear();
    GADict profile = GetProfile();
    if (!profile.IsValid()) return false;
    GmProfile(profile).GetName(name);
    return true;
}

const GpwSessionCertify1* GpwSessionCertify1::FindProfileSession() const {
    static const GName keys[] = {GName("NewProfile"), GName("ProfileDB"), GName("ReportDatabase"),
                                 GName("SignOffDatabase")};
    for (const GpwSessionCertify1* part = this; part; part = part->previous) {
        GADict dict = part->GetSessionDict();
        if (!dict.IsValid()) continue;
        for (const GName& key : keys) {
            if (dict.Has(key)) return part;
        }
    }
    return nullptr;
}

std::unique_ptr<GInStream> GpwSessionCertify1::GetDataStream(const GName& key) const {
    for (const GpwSessionCertify1* part = this; part; part = part->previous) {
        GADict dict = part->GetSessionDict();
        if (!dict.IsValid() || !dict.Has(key)) continue;
        GAObject value = dict.Get(key);
        if (value.GetType() != kGAStreamType) return EmptyStream();
        return GAStream(value).GetInStream(true);
    }
    return EmptyStream();
}

GpwSessionCertify1::DatabaseKind GpwSessionCertify1::GetDatabaseKind() const {
    static const GName report("ReportDatabase");
    static const GName profile("ProfileDB");
    for (const GpwSessionCertify1* part = this; part; part = part->previous) {
        GADict dict = part->GetSessionDict();
        if (!dict.IsValid()) continue;
        if (dict.Has(report)) {
            if (dict.Get(report).GetType() == kGAStreamType) return kReportDatabase;
            if (!dict.Has(profile)) return kNoDatabase;
        }
        if (dict.Has(profile)) return dict.Get(profile).GetType() == kGAStreamType ? kProfileDB : kNoDatabase;
    }
    return kNoDatabase;
}

std::unique_ptr<GInStream> GpwSessionCertify1::GetProfileDB() const {
    static const GName key("ProfileDB");
    return GetDatabaseKind() == kProfileDB ? GetDataStream(key) : EmptyStream();
}

std::unique_ptr<GInStream> GpwSessionCertify1::GetReportDatabase() const {
    static const GName key("ReportDatabase");
    return GetDatabaseKind() == kReportDatabase ? GetDataStream(key) : EmptyStream();
}

std::unique_ptr<GInStream> GpwSessionCertify1::GetSignOffDatabase() const {
    static const GName key("SignOffDatabase");
    return GetDataStream(key);
}

// The version-2 part.

GpwSessionCertify2::GpwSessionCertify2(const GADoc& doc, KP2::Session* session)
    : document(doc), session(session) {}

GpwSessionCertify2::~GpwSessionCertify2() = default;

void GpwSessionCertify2::GetComment(GString& text) const {
    text.Clear();
    if (session) text = FromUTF8(session->GetComment().GetDefaultText());
}

bool GpwSessionCertify2::GetStartTime(GDateValue& time) const {
    if (!session || IsZeroTime(session->GetStartTime())) {
        time = GpwSession::UnsetDate();
        return false;
    }
    time = GDateValue(session->GetStartTime(), true);
    return true;
}

bool GpwSessionCertify2::GetEndTime(GDateValue& time) const {
    if (!session || !session->HasEndTime() || IsZeroTime(session->GetEndTime())) {
        time = GpwSession::UnsetDate();
        return false;
    }
    time = GDateValue(session->GetEndTime(), true);
    return true;
}

void GpwSessionCertify2::GetApplication(GString& text) const {
    text.Clear();
    if (!session) return;
    std::string value = session->GetApplicationDescription().GetDefaultText();
    if (value.empty()) value = session->GetToolDescription().GetDefaultText();
    text = FromUTF8(value);
}

void GpwSessionCertify2::GetOperator(GpwContactInfo& info) const {
    info = GpwContactInfo();
    const KP2::User empty;
    const KP2::User& user = session && session->GetUser() ? *session->GetUser() : empty;
    info.userName = FromUTF8(user.GetName());
    info.department = FromUTF8(user.GetCompany());
    info.street = FromUTF8(user.GetStreet());
    info.postalCode = FromUTF8(user.GetPostalCode());
    info.city = FromUTF8(user.GetCity());
    info.state = FromUTF8(user.GetState());
    info.country = FromUTF8(user.GetCountry());
    info.email = FromUTF8(user.GetEmail());
    info.phone = FromUTF8(user.GetPhone());
    info.fax = FromUTF8(user.GetFax());
    info.message = FromUTF8(user.GetMessage().GetDefaultText());
}

void GpwSessionCertify2::UpdateUser(const GpwContactInfo& info, KP2::Root& container) const {
    GpwContactInfo current;
    GetOperator(current);
    if (current == info) return;
    auto user = std::make_unique<KP2::User>();
    user->SetName(ToUTF8(info.userName));
    user->SetCompany(ToUTF8(info.department));
    user->SetStreet(ToUTF8(info.street));
    user->SetPostalCode(ToUTF8(info.postalCode));
    user->SetCity(ToUTF8(info.city));
    user->SetState(ToUTF8(info.state));
    user->SetCountry(ToUTF8(info.country));
    user->SetEmail(ToUTF8(info.email));
    user->SetPhone(ToUTF8(info.phone));
    user->SetFax(ToUTF8(info.fax));
    user->GetMessage().Clear(ToUTF8(info.message));
    container.SetActiveUser(std::move(user));
}

// The composite.

bool GpwSessionComposite::GetTitle(GString& text) const {
    text.Clear();
    GetApplication(text);
    return !text.IsEmpty();
}

bool GpwSessionComposite::GetUserName(GString& text) const {
    GpwContactInfo info;
    GetOperator(info);
    text = info.userName;
    return !text.IsEmpty();
}

void GpwSessionComposite::GetComment(GString& text) const {
    text.Clear();
    if (part1) part1->GetComment(text);
    if (text.IsEmpty() && part2) part2->GetComment(text);
}

void GpwSessionComposite::GetApplication(GString& text) const {
    text.Clear();
    if (part1) part1->GetApplication(text);
    if (text.IsEmpty() && part2) part2->GetApplication(text);
}

bool GpwSessionComposite::GetStartTime(GDateValue& time) const {
    if (part1 && part1->GetStartTime(time)) return true;
    if (part2 && part2->GetStartTime(time)) return true;
    time = UnsetDate();
    return false;
}

bool GpwSessionComposite::GetEndTime(GDateValue& time) const {
    if (part1 && part1->GetEndTime(time)) return true;
    if (part2 && part2->GetEndTime(time)) return true;
    time = UnsetDate();
    return false;
}

void GpwSessionComposite::GetOperator(GpwContactInfo& info) const {
    info = GpwContactInfo();
    if (part1) part1->GetOperator(info);
    if (part2 && info.IsEmpty()) part2->GetOperator(info);
}

const GpwEditLog* GpwSessionComposite::GetEditLog() const { return part1 ? part1->GetEditLog() : nullptr; }

// The unknown session.

GpwSessionUnknown::GpwSessionUnknown(GpwSessionManager* manager, const GString& title, int64_t length,
                                     GpwSessionState state)
    : manager(manager), title(title), length(length), state(state) {}

bool GpwSessionUnknown::GetTitle(GString& text) const {
    text = title;
    return !text.IsEmpty();
}

bool GpwSessionUnknown::GetUserName(GString& text) const {
    text.Clear();
    return false;
}

void GpwSessionUnknown::GetComment(GString& text) const { text = comment; }

GpwSessionState GpwSessionUnknown::GetState() const {
    if (historyCheck) historyCheck();
    return state;
}

void GpwSessionUnknown::GetApplication(GString& text) const { text.Clear(); }

bool GpwSessionUnknown::GetStartTime(GDateValue&) const { return false; }

bool GpwSessionUnknown::GetEndTime(GDateValue&) const { return false; }

const GpwEditLog* GpwSessionUnknown::GetEditLog() const { return nullptr; }

bool GpwSessionUnknown::HasZorvikRecord() const { return false; }

bool GpwSessionUnknown::GetZorvikFileID(int32_t, GBuffer&) const { return false; }

bool GpwSessionUnknown::IsKindOf(const GName& typeName) const {
    return typeName == GpwSessionTypeName(GpwSessionKind::kUnknown);
}
