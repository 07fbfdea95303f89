/*
 * Reads a closed version-1 session back from the stream the document holds for it. The constructor
 * copies the decoded stream to a temporary file, opens that as a PDF and takes the session
 * dictionary from its root; without such a dictionary the state becomes kUnverified. Environment,
 * edit log and job data are parsed at the first request and kept. The stamp comes from the outer
 * document instead, if need be from the file's bytes at the record's earlier offsets. Dictionaries
 * belong to the opened temporary file and are let go before it closes.
 */
#include "certification/sessions/GpwHistorySessionCertify1.h"

#include <algorithm>
#include <string>

#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GFileSystem.h"
#include "certification/sessions/GpwPDFFileElement.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GABool.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"

namespace {

constexpr int32_t kChunk = 100 * 1024;
// The last four of these bytes carry the stamped file length, which GetHistoryLength decodes.
constexpr int32_t kStampBytes = 16;

struct Keys {
    GName version{"Version"};
    GName comment{"Comment"};
    GName sessionEnv{"SessionEnv"};
    GName startTime{"StartTime"};
    GName endTime{"EndTime"};
    GName newProfile{"NewProfile"};
    GName docState{"DocState"};
    GName provenate{"ProvenateWF"};
    GName userId{"UserID"};
    GName applications{"Applications"};
    GName editLog{"EditLog"};
    GName jobInfo{"JobInfo"};
    GName stamp{"Stamp"};
    GName zorvik{"Zorvik"};
    GName sessions{"Sessions"};
    GName valid{"Valid"};
    GName sessionStamp{"SessionStamp"};
    GName fileId{"FileID"};
};

// Built at the first call, so the names do not depend on the order in which static objects of
// other sources are set up.
const Keys& K() {
    static const Keys keys;
    return keys;
}

// The decoded length of a stream, counted up to one byte past limit.
int64_t DecodedLength(const GAStream& stream, int64_t limit) {
    std::unique_ptr<GInStream> in = stream.GetInStream(true);
    if (!in) return 0;
    GBuffer chunk;
    int64_t total = 0;
    // The first read that takes the total past limit ends the loop, so an oversized stream is not
    // decoded to its end. A result above limit says too long, not how long.
    while (total <= limit) {
        const int32_t got = in->Read(chunk, kChunk);
        if (got <= 0) break;
        total += got;
    }
    return total;
}

GString NameText(const GAObject& value) {
    const GBuffer bytes = GAName(value).GetBytes();
    return GString::FromUTF8(bytes.GetData(), bytes.GetLength());
}

// A stamp of any other length is not zero but malformed; callers check the length themselves.
bool IsZeroStamp(const GBuffer& stamp) {
    if (stamp.GetLength() != kStampBytes) return false;
    return std::all_of(stamp.GetData(), stamp.GetData() + kStampBytes, [](char c) { return c == 0; });
}

}  // namespace

GpwHistorySessionCertify1::GpwHistorySessionCertify1(GpwSessionManager* manager, GRef<GACachedObject> entry,
                                                     GpwSessionCertify1* previous, const GPathName& folder)
    : GpwSessionCertify1(manager, previous),
      element(std::move(entry)),
      startTime(GpwSession::UnsetDate()),
      endTime(GpwSession::UnsetDate()) {
    const GAObject value = GetElement();
    // GetRecordPosition may have filled number and generation before it failed. An offset of -1
    // marks the position as unknown, and IsSameRecord then never matches.
    if (!GetRecordPosition(recordNumber, recordGeneration, recordOffset)) recordOffset = -1;
    if (value.IsOfType(kGAStreamType)) {
        const GAStream stream(value);
        // The session is still extracted and read after this, so its times and comment are
        // available; ReadSessionDict does not replace a state set here.
        if (!stream.GetDict().Get(K().version).IsOfType(kGANumberType))
            storedState = GpwDocState::kUnverified;
        try {
            Extract(stream, folder);
            ReadSessionDict();
        } catch (...) {
            // The destructor does not run when a constructor throws, so the file is closed here,
            // before the path guard is destroyed with the other members.
            CloseSessionFile();
            throw;
        }
    }
    // -1 stands for a state nobody has decided. This also catches a DocState entry that itself
    // holds -1.
    if (static_cast<int32_t>(storedState) == -1) storedState = GpwDocState::kUnverified;
}

GpwHistorySessionCertify1::~GpwHistorySessionCertify1() {
    CloseSessionFile();
    // The guard deletes the temporary file.
}

void GpwHistorySessionCertify1::CloseSessionFile() noexcept {
    // The dictionaries come from sessionFile, so both are dropped before it closes.
    sessionDict = GADict();
    // Whether the session had a profile of its own stays known; just the dictionary goes.
    SetOwnProfile(HasOwnProfile(), GADict());
    if (!sessionFile.IsValid()) return;
    try {
        sessionFile.CloseFile();
    } catch (const GException&) {
    }
    sessionFile = GADoc();
}

GAObject GpwHistorySessionCertify1::GetElement() const {
    if (!element) return GAObject();
    try {
        // The reference keeps the value alive while its raw pointer is cast and handed on. The
        // cast gives null for a value that is no PDF object.
        const GRef<GRefCount> value = element->Get();
        return GAObject(dynamic_cast<GAObjectImp*>(value.Get()));
    } catch (const GAException&) {
        // An element the file does not let us read is no record.
        return GAObject();
    }
}

// Needs a non-null element. The callers here obtain a valid session stream first, which proves
// there is one.
const GADoc& GpwHistorySessionCertify1::GetDocument() const { return element->GetDoc(); }

bool GpwHistorySessionCertify1::GetRecordPosition(int32_t& number, int32_t& generation,
                                                  int64_t& offset) const {
    try {
        const GAStream stream = GetSessionStream();
        // A stream without an object number has no place of its own in the file by which it could
        // be recognised later.
        if (!stream.IsValid() || stream.GetObjectNumber() <= 0) return false;
        number = stream.GetObjectNumber();
        generation = stream.GetGenerationNumber();
        offset = GetDocument().GetObjectOffset(stream);
        return offset > 0;
    } catch (const GException&) {
        return false;
    }
}

// Tells whether the element still leads to the object seen at construction. Number and generation
// are not enough, since an incremental save may write the object again: object 12 moved from
// offset 5000 to 90000 is another record.
bool GpwHistorySessionCertify1::IsSameRecord() const {
    if (recordOffset <= 0) return false;
    int32_t number = 0;
    int32_t generation = 0;
    int64_t offset = -1;
    return GetRecordPosition(number, generation, offset) && number == recordNumber &&
           generation == recordGeneration && offset == recordOffset;
}

void GpwHistorySessionCertify1::Rejoin(GpwSessionCertify1* previous) {
    SetPrevious(previous);
    // The next GetDocState runs the history check again, now with the new predecessor in place.
    verification = kNotVerified;
}

void GpwHistorySessionCertify1::Extract(const GAStream& stream, const GPathName& given) {
    GPathName folder = given;
    if (folder.IsEmpty()) folder = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder);
    // Without a usable folder nothing is extracted, and ReadSessionDict then finds no dictionary
    // and sets kUnverified.
    if (folder.IsEmpty() || !GFileSystem::FolderExistsNoThrow(folder)) return;
    // A session file that decodes to more than the limit is never written:
    // counted first, then copied.
    if (DecodedLength(stream, kMaxSessionFileBytes) > kMaxSessionFileBytes) {
        storedState = GpwDocState::kUnverified;
        return;
    }
    sessionFilePath = GTempFileGuard::CreateUnique(GPathName(folder, GPathName("HistSes_XXXXX.pdf")));
    {
        // The enclosing block ends the output stream before the file is opened as a PDF below.
        std::unique_ptr<GInStream> in = stream.GetInStream(true);
        GFileOutStream out(sessionFilePath.GetPath(), true);
        GBuffer chunk;
        int64_t total = 0;
        while (in) {
            const int32_t got = in->Read(chunk, kChunk);
            if (got <= 0) break;
            total += got;
            // A stream that decodes differently the second time is no record.
            if (total > kMaxSessionFileBytes) {
                storedState = GpwDocState::kUnverified;
                sessionFilePath = GTempFileGuard();
                return;
            }
            out.Write(chunk);
        }
    }
    try {
        sessionFile = GADoc(sessionFilePath.GetPath(), GBuffer(""), false);
    } catch (const GException&) {
        // A record that is no PDF file is read as one without a dictionary.
        sessionFile = GADoc();
    }
}

void GpwHistorySessionCertify1::ReadSessionDict() {
    if (sessionFile.IsValid()) {
        const GAObject value = sessionFile.GetRoot().Get(K().provenate);
        if (value.IsOfType(kGADictType)) sessionDict = GADict(value);
    }
    if (!sessionDict.IsValid()) {
        storedState = GpwDocState::kUnverified;
        return;
    }
    const GADict& dict = sessionDict;
    // Marks the state but reads on, so the remaining entries can still be shown.
    if (!dict.Get(K().version).IsOfType(kGANumberType)) storedState = GpwDocState::kUnverified;
    if (dict.Get(K().comment).IsOfType(kGAStringType)) GpwReadTextEntry(dict, K().comment, comment);
    const GAObject env = dict.Get(K().sessionEnv);
    if (env.IsOfType(kGANameType)) application = NameText(env);
    const GAObject start = dict.Get(K().startTime);
    // The times are stored as names, not strings. One that does not parse leaves the unset date
    // from the constructor.
    if (start.IsOfType(kGANameType)) {
        GDateValue date;
        if (date.FromPDFString(GAName(start).GetBytes()) != 0) startTime = date;
    }
    const GAObject end = dict.Get(K().endTime);
    if (end.IsOfType(kGANameType)) {
        GDateValue date;
        if (date.FromPDFString(GAName(end).GetBytes()) != 0) endTime = date;
    }
    const GAObject profile = dict.Get(K().newProfile);
    // An entry of the wrong type still counts as an own profile, but an empty one; that differs
    // from having no entry.
    SetOwnProfile(dict.Has(K().newProfile), profile.IsOfType(kGADictType) ? GADict(profile) : GADict());
    // DocState counts only while no earlier check has decided. A missing Version, for instance,
    // keeps kUnverified whatever DocState says.
    if (static_cast<int32_t>(storedState) == -1) {
        const GAObject state = dict.Get(K().docState);
        // The number is not checked against the named states. Without a version-2 part,
        // GpwHistorySession::GetState maps an unknown one to kCorrupt.
        storedState = state.IsOfType(kGANumberType) ? static_cast<GpwDocState>(GANumber(state).GetInt())
                                                    : GpwDocState::kUnverified;
    }
}

GpwDocState GpwHistorySessionCertify1::GetDocState() const {
    // The check is put off until a state is first asked for. A failed one overrides storedState;
    // with no callback set, the state read from the record stands.
    if (verification == kNotVerified && historyCheck) historyCheck();
    return verification == kFailed ? GpwDocState::kUnverified : storedState;
}

bool GpwHistorySessionCertify1::GetStartTime(GDateValue& time) const {
    // Written even when the result is false; time then holds the unset date.
    time = startTime;
    return !(startTime == GpwSession::UnsetDate());
}

bool GpwHistorySessionCertify1::GetEndTime(GDateValue& time) const {
    time = endTime;
    return !(endTime == GpwSession::UnsetDate());
}

void GpwHistorySessionCertify1::GetEnvironment(GpwSessionRecord& record) const {
    if (!environmentRead) {
        // Set before reading, so a missing dictionary or a read that throws is not tried again and
        // the record stays as it is.
        environmentRead = true;
        if (sessionDict.IsValid()) environment.ReadDict(sessionDict.Get(K().userId));
    }
    record = environment;
}

void GpwHistorySessionCertify1::GetOperator(GpwContactInfo& info) const {
    GpwSessionRecord record;
    GetEnvironment(record);
    info = record.operatorBlock;
}

const GpwEditLog* GpwHistorySessionCertify1::GetEditLog() const {
    if (!editLog) {
        // Created before reading, so the result is never null: without a dictionary it is an empty
        // log. The session keeps ownership.
        editLog = std::make_unique<GpwEditLog>();
        if (sessionDict.IsValid())
            editLog->Read(sessionDict.Get(K().editLog), sessionDict.Get(K().applications));
    }
    return editLog.get();
}

const GpwContactInfo* GpwHistorySessionCertify1::GetJobInfo() const {
    if (!jobInfoRead) {
        jobInfoRead = true;
        const GAObject value = sessionDict.IsValid() ? sessionDict.Get(K().jobInfo) : GAObject();
        if (value.IsOfType(kGADictType)) {
            const GADict dict(value);
            auto info = std::make_unique<GpwContactInfo>();
            static const GName keys[] = {GName("Name"),  GName("Company"), GName("Street"),    GName("City"),
                                         GName("State"), GName("Country"), GName("Phone"),     GName("Fax"),
                                         GName("Email"), GName("Message"), GName("PostalCode")};
            // Paired with keys by position, so both lists must change together: keys[1], Company,
            // fills department.
            GString* fields[] = {&info->userName, &info->department, &info->street,    &info->city,
                                 &info->state,    &info->country,    &info->phone,     &info->fax,
                                 &info->email,    &info->message,    &info->postalCode};
            bool complete = true;
            for (size_t i = 0; i < 11 && complete; ++i)
                complete = GpwReadTextEntry(dict, keys[i], *fields[i]);
            // All eleven entries must be readable; one failure discards the whole block instead of
            // returning it half filled.
            if (complete) jobInfo = std::move(info);
        }
    }
    if (jobInfo) return jobInfo.get();
    // Without complete data of its own the session answers with its predecessor's, which may pass
    // the question further back. Null when the chain ends without any.
    return GetPrevious() ? GetPrevious()->GetJobInfo() : nullptr;
}

GAStream GpwHistorySessionCertify1::GetSessionStream() const {
    const GAObject value = GetElement();
    return value.IsOfType(kGAStreamType) ? GAStream(value) : GAStream();
}

bool GpwHistorySessionCertify1::ReadPatchedStamp(const GAStream& stream, int64_t offset,
                                                 GBuffer& stamp) const {
    GADoc doc = GetDocument();
    GAPDFFile* file = doc.GetFile();
    if (file == nullptr) return false;
    // Scans the file at offset rather than asking the parsed object, so it sees the bytes stored
    // there.
    GpwPDFFileSession scan(*file, offset);
    GBuffer value;
    if (!scan.GetStamp(value)) return false;
    // The scan yields the string as stored. Decryption needs the record's object number and
    // generation, and the length is tested afterwards because it may change it.
    if (doc.IsEncrypted()) doc.DecryptString(value, stream.GetObjectNumber(), stream.GetGenerationNumber());
    if (value.GetLength() != kStampBytes) return false;
    stamp = value;
    return true;
}

bool GpwHistorySessionCertify1::GetStamp(GBuffer& out) const {
    try {
        const GAStream stream = GetSessionStream();
        if (!stream.IsValid()) return false;
        const GAObject value = stream.GetDict().Get(K().stamp);
        if (!value.IsOfType(kGAStringType)) return false;
        GBuffer stamp = GAString(value).GetBytes();
        if (stamp.GetLength() != kStampBytes) return false;
        // A filled stamp in the parsed object is final. A zero one sends the search to the file,
        // first at the object's current offset and then at earlier ones: zeros at 90000 and a
        // filled stamp at 40000 give the latter.
        if (!IsZeroStamp(stamp)) {
            out = stamp;
            return true;
        }
        int64_t offset = GetDocument().GetObjectOffset(stream);
        if (offset < 1 || !ReadPatchedStamp(stream, offset, stamp)) return false;
        while (IsZeroStamp(stamp)) {
            const int64_t earlier = FindEarlierStampOffset(offset);
            // Only ever back to an earlier object: the walk ends.
            if (earlier < 0 || earlier >= offset) return false;
            offset = earlier;
            if (!ReadPatchedStamp(stream, offset, stamp)) return false;
        }
        // Written on success alone, so a caller's buffer is untouched when false is returned.
        out = stamp;
        return true;
    } catch (const GException&) {
        return false;
    }
}

uint32_t GpwHistorySessionCertify1::GetHistoryLength() const {
    GBuffer stamp;
    if (!GetStamp(stamp)) return 0;
    const auto* b = reinterpret_cast<const uint8_t*>(stamp.GetData());
    // Big-endian: the bytes 00 01 86 A0 give 100000. Widening before the shift keeps a top byte of
    // 80 or more out of a sign bit. The 0 returned above means no stamp.
    return (uint32_t{b[12]} << 24) | (uint32_t{b[13]} << 16) | (uint32_t{b[14]} << 8) | uint32_t{b[15]};
}

// Finds the revision for offset and asks for the record's position there. GetStamp itself tests
// that the result lies before offset, and takes -1 as the end of the search.
int64_t GpwHistorySessionCertify1::FindEarlierStampOffset(int64_t offset) const {
    try {
        const GAStream stream = GetSessionStream();
        if (!stream.IsValid()) return -1;
        const GADoc& doc = GetDocument();
        const int32_t revision = doc.FindRevision(offset);
        if (revision < 0) return -1;
        const int64_t found =
            doc.GetObjectOffsetInRevision(stream.GetObjectNumber(), stream.GetGenerationNumber(), revision);
        return found > 0 ? found : -1;
    } catch (const GException&) {
        return -1;
    }
}

bool GpwHistorySessionCertify1::HasZorvikDict() const {
    return sessionDict.IsValid() && sessionDict.Get(K().zorvik).IsOfType(kGADictType);
}

// Every miss, from no Zorvik dictionary to an index past the end, gives the same invalid
// dictionary, so callers need a single check.
GADict GpwHistorySessionCertify1::GetZorvikEntry(int32_t index) const {
    if (!HasZorvikDict() || index < 0) return GADict();
    const GAObject list = GADict(sessionDict.Get(K().zorvik)).Get(K().sessions);
    if (!list.IsOfType(kGAArrayType)) return GADict();
    const GAArray array(list);
    if (index >= array.GetCount()) return GADict();
    const GAObject entry = array.Get(index);
    return entry.IsOfType(kGADictType) ? GADict(entry) : GADict();
}

bool GpwHistorySessionCertify1::IsZorvikEntryInvalid(int32_t index) const {
    const GADict entry = GetZorvikEntry(index);
    if (!entry.IsValid()) return true;
    const GAObject valid = entry.Get(K().valid);
    // Only a Valid entry that is the boolean true makes the entry valid; a missing or mistyped one
    // counts as invalid.
    return !(valid.IsOfType(kGABoolType) && GABool(valid).GetValue());
}

// Leaves stamp as it was when there is nothing to read, and does not check the length of what it
// finds.
void GpwHistorySessionCertify1::GetZorvikSessionStamp(int32_t index, GBuffer& stamp) const {
    const GADict entry = GetZorvikEntry(index);
    if (!entry.IsValid()) return;
    const GAObject value = entry.Get(K().sessionStamp);
    if (value.IsOfType(kGAStringType)) stamp = GAString(value).GetBytes();
}

bool GpwHistorySessionCertify1::GetZorvikFileID(int32_t index, GBuffer& fileId) const {
    const GADict entry = GetZorvikEntry(index);
    if (!entry.IsValid()) return false;
    const GAObject value = entry.Get(K().fileId);
    // The identifier is stored as a name; a string in its place is refused and fileId stays
    // unchanged.
    if (!value.IsOfType(kGANameType)) return false;
    fileId = GAName(value).GetBytes();
    return true;
}
