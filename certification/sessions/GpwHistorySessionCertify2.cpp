#include "certification/sessions/GpwHistorySessionCertify2.h"

#include <ctime>
#include <string>

#include "base/io/GEncoding.h"
#include "base/io/GStringFileManager.h"
#include "certification/kp2/KP2AltText.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/sessions/GpwSessionRecord.h"

namespace {

std::string ToUTF8(const GString& text) {
    const GBuffer bytes = text.ToBuffer(GEncoding::GetUTF8());
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

// The text of id in the current language; fallback when none is registered.
std::string MessageText(int32_t id, const char* fallback) {
    GString text;
    if (GStringFileManager::TryGetString(id, text) && !text.IsEmpty()) return ToUTF8(text);
    return fallback;
}

std::tm TimeOf(const GpwSessionCertify1& part, bool start) {
    GDateValue value;
    std::tm time{};
    if (start ? part.GetStartTime(value) : part.GetEndTime(value)) value.ToTm(time);
    return time;
}

}  // namespace

GpwHistorySessionCertify2::GpwHistorySessionCertify2(const GADoc& doc, KP2::Session* session)
    : GpwSessionCertify2(doc, session), state(GpwSessionCertify2State::kRecorded) {}

GpwHistorySessionCertify2::GpwHistorySessionCertify2(const GADoc& doc, KP2::Root& container,
                                                     int64_t startByte, bool last,
                                                     const GpwSessionCertify1* part1)
    : GpwSessionCertify2(doc, nullptr), state(GpwSessionCertify2State::kRecordedAfterwards) {
    KP2::Session* session = container.StartSession(last);
    SetKP2Session(session);
    session->SetStartByte(startByte);
    if (part1 != nullptr) {
        GString comment;
        part1->GetComment(comment);
        session->GetComment().Clear(ToUTF8(comment));
        session->SetStartTime(TimeOf(*part1, true));
        session->SetEndTime(TimeOf(*part1, false));
        GpwSessionRecord environment;
        part1->GetEnvironment(environment);
        UpdateUser(environment.operatorBlock, container);
    } else {
        session->GetComment().Clear(MessageText(kOutsideComment, "Edited outside the Provenate workflow"));
        session->SetStartTime(std::tm{});
        session->SetEndTime(std::tm{});
        container.SetActiveUser(static_cast<KP2::User*>(nullptr));
    }
    container.TouchZones({"/All"});
    const std::string changes =
        MessageText(kOutsideChanges, "Unknown edits done outside the Provenate workflow");
    session->GetChangeDescriptions().push_back(KP2::AltText(changes));
    container.EndSession();
}

GpwHistorySessionCertify2::~GpwHistorySessionCertify2() = default;
