/*
 * Presents the preflight result held in version-1 session data through the certificate interface.
 * Reads mostly go to the session, while changes go to the store, which is also the source of the
 * profile's file bytes. Four keys select the data: two report databases, of which the session's
 * database kind admits one at a time, a sign-off database and the profile. The type record and
 * statement text are built once in the constructor; state, data and times are looked up on each
 * call.
 */
#include "certification/sessions/GpwCertificateLegacyPreflight.h"

#include "base/core/GErrorCodes.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GStringFileManager.h"
#include "certification/kp2/KP2Constants.h"
#include "certification/sessions/GpwCertificateInSession.h"
#include "certification/sessions/GpwPrivateDataReaderWriter.h"
#include "pdf/objects/GAException.h"

namespace {

// Numbers of strings loaded through GStringFileManager. The texts of kTypeDescription and
// kStatementNamed also pass through Format with one argument; the others are used as loaded.
constexpr int32_t kTypeDescription = 1201090;
constexpr int32_t kStatementUnnamed = 1201094;
constexpr int32_t kStatementNamed = 1201095;
constexpr int32_t kStatementNoProfile = 1201096;
constexpr int32_t kNotPreflighted = 1201105;
constexpr int32_t kPreflightedWithErrors = 1201106;
constexpr int32_t kPreflightedSuccessfully = 1201107;

// The four key functions build their GName on first use, so no GName is constructed during static
// initialization, and hand out the same object afterwards.
const GName& Profile() {
    static const GName key(GpwCertificateLegacyPreflight::kProfileKey);
    return key;
}
const GName& Report1() {
    static const GName key(GpwCertificateLegacyPreflight::kReportDatabase1Key);
    return key;
}
const GName& Report2() {
    static const GName key(GpwCertificateLegacyPreflight::kReportDatabase2Key);
    return key;
}
const GName& SignOff2() {
    static const GName key(GpwCertificateLegacyPreflight::kSignOffDatabase2Key);
    return key;
}

// Stored databases are read whole, up to the private data's cap.
void ReadAll(GInStream& in, GBuffer& out) {
    // Whatever the caller had in the buffer is dropped first, so an empty stream gives an empty
    // result.
    out = GBuffer();
    GBuffer piece;
    for (;;) {
        // Emptied before each read so that the length tested and added below belongs to this read
        // alone.
        piece.SetLength(0);
        if (in.Read(piece, 65536) <= 0 || piece.GetLength() <= 0) break;
        // Checked before appending, so the result never exceeds the cap: a piece that lands
        // exactly on kMaxValueBytes passes, one byte more throws. The sum is taken in 64 bits so
        // that it cannot overflow. After a throw the output still holds the earlier pieces.
        if (static_cast<int64_t>(out.GetLength()) + piece.GetLength() >
            GpwPrivateDataReaderWriter::kMaxValueBytes)
            throw GASimpleException(GExceptionCode::kBufferTooLong);
        out += piece;
    }
}

// Tests by reading one byte, which moves the stream on; a caller that wants the content afterwards
// must not continue with the same stream.
bool IsEmpty(GInStream& in) {
    GBuffer piece;
    return in.Read(piece, 1) <= 0 || piece.GetLength() <= 0;
}

}  // namespace

GpwLegacyPreflightStore::~GpwLegacyPreflightStore() = default;

// Format puts the version into the loaded description in place. The "1.0" there and the one in the
// record are separate literals and have to be changed together.
GpwCertificateID GpwCertificateLegacyPreflight::GetLegacyType() {
    GString description = GStringFileManager::GetString(kTypeDescription);
    description.Format(GString("1.0"));
    return GpwCertificateID(GBuffer(KP2::Constants::kLegacyPreflightTypeId), GBuffer("1.0"), description,
                            GpwCertificateKind::kPreflight);
}

// Keeps plain pointers to the session, store and host without owning them, so they must outlive
// this object.
GpwCertificateLegacyPreflight::GpwCertificateLegacyPreflight(GpwSessionCertify1& session,
                                                             GpwLegacyPreflightStore& store,
                                                             const GpwCertificateHost* host)
    : session(&session), store(&store), host(host), type(GetLegacyType()) {
    // Tells three cases apart: no profile, a profile with an empty name, and a named one. The name
    // and statement are not refreshed when the profile is later replaced or removed through this
    // object.
    const bool hasProfile = session.GetProfileName(profileName);
    if (!hasProfile) {
        statement = GStringFileManager::GetString(kStatementNoProfile);
    } else if (profileName.IsEmpty()) {
        statement = GStringFileManager::GetString(kStatementUnnamed);
    } else {
        statement = GStringFileManager::GetString(kStatementNamed);
        statement.Format(profileName);
    }
}

void GpwCertificateLegacyPreflight::GetImplementationDescription(GString& text) const {
    // Cleared first so that the text is empty when no session holding the profile is found.
    text.Clear();
    if (const GpwSessionCertify1* holder = session->FindProfileSession()) holder->GetApplication(text);
}

GpwSession* GpwCertificateLegacyPreflight::GetSession() const {
    const GpwSessionCertify1* holder = session->FindProfileSession();
    return holder && host ? host->FindSession(holder) : nullptr;
}

// Folds the certificate states into three document states. A state other than errors, warnings or
// success, such as kUnknown, stores kDefault, which GetState maps back to kUnknown.
void GpwCertificateLegacyPreflight::SetState(GpwCertificateState state) {
    switch (state) {
        case GpwCertificateState::kErrors:
            store->SetDocState(GpwDocState::kPreflightErrors);
            break;
        case GpwCertificateState::kWarnings:
        case GpwCertificateState::kSuccess:
            store->SetDocState(GpwDocState::kPreflightSuccess);
            break;
        default:
            store->SetDocState(GpwDocState::kDefault);
            break;
    }
}

GpwCertificateState GpwCertificateLegacyPreflight::GetState() const {
    // Read from the session, not the store, so a state set above shows up here only once the store
    // has carried it into that session.
    switch (session->GetDocState()) {
        case GpwDocState::kPreflightSuccess:
            return GpwCertificateState::kSuccess;
        case GpwDocState::kPreflightErrors:
            return GpwCertificateState::kErrors;
        default:
            return GpwCertificateState::kUnknown;
    }
}

void GpwCertificateLegacyPreflight::GetStateDescription(GString& text) const {
    switch (GetState()) {
        case GpwCertificateState::kUnknown:
            text = GStringFileManager::GetString(kNotPreflighted);
            break;
        case GpwCertificateState::kErrors:
            text = GStringFileManager::GetString(kPreflightedWithErrors);
            break;
        case GpwCertificateState::kWarnings:
        case GpwCertificateState::kSuccess:
            text = GStringFileManager::GetString(kPreflightedSuccessfully);
            break;
        default:
            text.Clear();
            break;
    }
}

bool GpwCertificateLegacyPreflight::HasData(const GName& key) const {
    // The two report keys are answered from the database kind without opening a stream, so they
    // are never both present.
    if (key == Report1()) return session->GetDatabaseKind() == GpwSessionCertify1::kProfileDB;
    if (key == Report2()) return session->GetDatabaseKind() == GpwSessionCertify1::kReportDatabase;
    if (key == SignOff2()) return !IsEmpty(*session->GetSignOffDatabase());
    if (key == Profile()) return session->GetProfile().IsValid();
    return false;
}

void GpwCertificateLegacyPreflight::SetData(const GName& key, const GBuffer& value, GpwCertificateDataType) {
    // The stream gets its own copy of the value. An empty value still yields a non-null stream, so
    // it does not count as the store's request for removal; RemoveData passes null for that.
    SetDataFromStream(key, std::make_unique<GMemoryInStream>(new GBuffer(value)));
}

// The key picks the store's slot, with kNoDatabase standing for the sign-off database. An unknown
// key stores nothing and the stream is discarded.
void GpwCertificateLegacyPreflight::SetDataFromStream(const GName& key, std::unique_ptr<GInStream> stream) {
    if (key == Report1())
        store->SetDatabase(GpwSessionCertify1::kProfileDB, std::move(stream));
    else if (key == Report2())
        store->SetDatabase(GpwSessionCertify1::kReportDatabase, std::move(stream));
    else if (key == SignOff2())
        store->SetDatabase(GpwSessionCertify1::kNoDatabase, std::move(stream));
    else if (key == Profile())
        store->SetProfile(std::move(stream));
}

void GpwCertificateLegacyPreflight::GetData(const GName& key, GBuffer& value,
                                            GpwCertificateDataType& type) const {
    // Emptied before the key is examined, so a report key that does not match the database kind,
    // or an unknown key, leaves no old bytes behind.
    value = GBuffer();
    if (key == Report1()) {
        type = GpwCertificateDataType::kReference;
        if (session->GetDatabaseKind() == GpwSessionCertify1::kProfileDB)
            ReadAll(*session->GetProfileDB(), value);
    } else if (key == Report2()) {
        type = GpwCertificateDataType::kReference;
        if (session->GetDatabaseKind() == GpwSessionCertify1::kReportDatabase)
            ReadAll(*session->GetReportDatabase(), value);
    } else if (key == SignOff2()) {
        type = GpwCertificateDataType::kReference;
        ReadAll(*session->GetSignOffDatabase(), value);
    } else if (key == Profile()) {
        type = GpwCertificateDataType::kReference;
        store->GetProfileFile(value);
    } else {
        type = GpwCertificateDataType::kAutomatic;
    }
}

void GpwCertificateLegacyPreflight::RemoveData(const GName& key) {
    // The check keeps removal of an absent entry from reaching the store. For example, removing
    // ReportDatabase1 while the kind is kReportDatabase does nothing.
    if (HasData(key)) SetDataFromStream(key, nullptr);
}

void GpwCertificateLegacyPreflight::RemoveAllData() {
    RemoveData(Report1());
    RemoveData(Report2());
    RemoveData(SignOff2());
    RemoveData(Profile());
}

// Hands over only the entries that are present; what the target already holds under the other keys
// is not removed here. The value and type variables are reused, which works because GetData resets
// both for each of these keys.
void GpwCertificateLegacyPreflight::CopyDataTo(GpwCertificate& other) const {
    GBuffer value;
    GpwCertificateDataType type = GpwCertificateDataType::kAutomatic;
    const GpwSessionCertify1::DatabaseKind kind = session->GetDatabaseKind();
    if (kind == GpwSessionCertify1::kReportDatabase || kind == GpwSessionCertify1::kProfileDB) {
        const GName& key = kind == GpwSessionCertify1::kReportDatabase ? Report2() : Report1();
        GetData(key, value, type);
        other.SetData(key, value, type);
    }
    if (session->GetProfile().IsValid()) {
        GetData(Profile(), value, type);
        other.SetData(Profile(), value, type);
    }
    // Fetched without asking HasData first, since that would request the sign-off stream a second
    // time; the length shows whether there was anything to copy.
    GetData(SignOff2(), value, type);
    if (value.GetLength() > 0) other.SetData(SignOff2(), value, type);
}

bool GpwCertificateLegacyPreflight::GetTime(GDateValue& time) const {
    // A session found through the host decides alone: its end time is preferred, then its start
    // time, and if it has neither the result is false. The version-1 session's own times are
    // consulted only when no such session is found, for instance with a null host.
    if (const GpwSession* found = GetSession()) {
        if (found->GetEndTime(time)) return true;
        return found->GetStartTime(time);
    }
    if (session->GetEndTime(time)) return true;
    return session->GetStartTime(time);
}
