#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/core/GDateValue.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "certification/sessions/GpwContactInfo.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GInStream;
class GpwEditLog;
class GpwSessionManager;
struct GpwSessionRecord;

namespace KP2 {
class Root;
class Session;
}  // namespace KP2

// Where a session stands in the workflow.
enum class GpwSessionState : int32_t {
    kNotInWorkflow = 0,
    kInWorkflow = 1,
    kEditedOutside = 2,
    kCorrupt = 3,
};

// The DocState number of a version-1 session dictionary.
enum class GpwDocState : int32_t {
    kNone = 0,
    kDefault = 1,
    kPreflightErrors = 2,
    kPreflightSuccess = 3,
    kRecordedAfterwards = 4,
    kUnverified = 5,
};

// What a version-2 part says of its session.
enum class GpwSessionCertify2State : int32_t {
    kRecorded = 0,
    kRecordedAfterwards = 1,
    kCorrupt = 2,
};

// The concrete kinds of session, one list over both versions.
enum class GpwSessionKind : int32_t {
    kActive = 0,
    kHistory = 1,
    kUnknown = 2,
};

// The type names IsKindOf compares with.
const GName& GpwSessionTypeName(GpwSessionKind kind);

// One period of work on a document between two saves, whichever versions
// of the certification data record it. Used on the document's thread.
class GpwSession {
public:
    GpwSession() = default;
    virtual ~GpwSession();
    GpwSession(const GpwSession&) = delete;
    GpwSession& operator=(const GpwSession&) = delete;

    // True when the text is not empty.
    virtual bool GetTitle(GString& text) const = 0;
    virtual bool GetUserName(GString& text) const = 0;
    virtual void GetComment(GString& text) const = 0;
    virtual GpwSessionState GetState() const = 0;
    bool IsInWorkflow() const { return GetState() == GpwSessionState::kInWorkflow; }
    virtual void GetApplication(GString& text) const = 0;
    // False, with 1 January 1900 12:00:00 local time, when not known.
    virtual bool GetStartTime(GDateValue& time) const = 0;
    virtual bool GetEndTime(GDateValue& time) const = 0;
    virtual void GetEnvironment(GpwSessionRecord& record) const = 0;
    // The version-1 edit log, or null.
    virtual const GpwEditLog* GetEditLog() const = 0;
    virtual bool HasZorvikRecord() const = 0;
    virtual bool GetZorvikFileID(int32_t index, GBuffer& fileId) const = 0;
    virtual bool IsKindOf(const GName& typeName) const = 0;

    // 1 January 1900, 12:00:00 local time.
    static GDateValue UnsetDate();
};

// The version-1 part of a session. Profile and database look-ups walk back
// through the previous parts; a value stored as the name Deleted ends the
// walk.
class GpwSessionCertify1 {
public:
    // The database kinds of a session's profile data.
    enum DatabaseKind : int32_t { kNoDatabase = 0, kProfileDB = 1, kReportDatabase = 2 };

    GpwSessionCertify1(GpwSessionManager* manager, GpwSessionCertify1* previous);
    virtual ~GpwSessionCertify1();
    GpwSessionCertify1(const GpwSessionCertify1&) = delete;
    GpwSessionCertify1& operator=(const GpwSessionCertify1&) = delete;

    virtual GpwDocState GetDocState() const = 0;
    virtual void GetComment(GString& text) const = 0;
    virtual bool GetStartTime(GDateValue& time) const = 0;
    virtual bool GetEndTime(GDateValue& time) const = 0;
    virtual void GetEnvironment(GpwSessionRecord& record) const = 0;
    // The operator block of the environment.
    virtual void GetOperator(GpwContactInfo& info) const = 0;
    virtual void GetApplication(GString& text) const = 0;
    // This session's job info or the nearest earlier one's; null when none.
    virtual const GpwContactInfo* GetJobInfo() const = 0;
    virtual const GpwEditLog* GetEditLog() const = 0;
    // The session dictionary; the null dictionary when there is none.
    virtual GADict GetSessionDict() const = 0;

    GpwSessionManager* GetManager() const { return manager; }
    bool HasOwnProfile() const { return ownProfile; }
    GpwSessionCertify1* GetPrevious() const { return previous; }
    void SetPrevious(GpwSessionCertify1* part) { previous = part; }

    // The profile in force: this session's (null when it deleted it) or the
    // previous one's.
    GADict GetProfile() const;
    // False, and empty, without a profile.
    bool GetProfileName(GString& name) const;
    // The nearest part, this one first, whose dictionary holds NewProfile,
    // ProfileDB, ReportDatabase or SignOffDatabase; null when none.
    const GpwSessionCertify1* FindProfileSession() const;
    // The decoded stream under the key, here or earlier; empty when absent
    // or Deleted.
    std::unique_ptr<GInStream> GetDataStream(const GName& key) const;
    DatabaseKind GetDatabaseKind() const;
    std::unique_ptr<GInStream> GetProfileDB() const;
    std::unique_ptr<GInStream> GetReportDatabase() const;
    std::unique_ptr<GInStream> GetSignOffDatabase() const;

protected:
    // A null profile with the flag set: the session deleted it.
    void SetOwnProfile(bool own, const GADict& profile) {
        ownProfile = own;
        ownProfileDict = profile;
    }

private:
    bool ownProfile = false;
    GADict ownProfileDict;
    GpwSessionCertify1* previous;
    GpwSessionManager* manager;
};

// The version-2 part of a session, over a session of the version-2 data.
class GpwSessionCertify2 {
public:
    GpwSessionCertify2(const GADoc& doc, KP2::Session* session);
    virtual ~GpwSessionCertify2();
    GpwSessionCertify2(const GpwSessionCertify2&) = delete;
    GpwSessionCertify2& operator=(const GpwSessionCertify2&) = delete;

    virtual GpwSessionCertify2State GetState() const = 0;

    void GetComment(GString& text) const;
    bool GetStartTime(GDateValue& time) const;
    bool GetEndTime(GDateValue& time) const;
    // The application description, else the tool description.
    void GetApplication(GString& text) const;
    // The operator texts of the session's user (an empty user when none).
    void GetOperator(GpwContactInfo& info) const;
    void GetEnvironment(GpwSessionRecord& record) const;
    // Makes a new active user of the container from the texts when they
    // differ from the session's user.
    void UpdateUser(const GpwContactInfo& info, KP2::Root& container) const;

    const GADoc& GetDocument() const { return document; }
    KP2::Session* GetKP2Session() const { return session; }

protected:
    void SetKP2Session(KP2::Session* value) { session = value; }

private:
    GADoc document;
    KP2::Session* session;
};

// A version-1 part, a version-2 part, both or neither seen as one session:
// the version-1 part answers first. The title is the application text.
// The parts belong to the derived class.
class GpwSessionComposite : public GpwSession {
public:
    bool GetTitle(GString& text) const override;
    bool GetUserName(GString& text) const override;
    void GetComment(GString& text) const override;
    void GetApplication(GString& text) const override;
    bool GetStartTime(GDateValue& time) const override;
    bool GetEndTime(GDateValue& time) const override;
    // The version-1 part's environment; all-empty operator texts come from
    // the version-2 user.
    void GetEnvironment(GpwSessionRecord& record) const override;
    const GpwEditLog* GetEditLog() const override;
    // The operator block of both parts' environments, version 1 first:
    // all-empty operator texts are taken from the version-2 user.
    void GetOperator(GpwContactInfo& info) const;

    GpwSessionCertify1* GetPart1() const { return part1; }
    GpwSessionCertify2* GetPart2() const { return part2; }

protected:
    GpwSessionComposite() = default;
    void SetParts(GpwSessionCertify1* first, GpwSessionCertify2* second) {
        part1 = first;
        part2 = second;
    }

private:
    GpwSessionCertify1* part1 = nullptr;
    GpwSessionCertify2* part2 = nullptr;
};

// A stretch of history with no certification record.
class GpwSessionUnknown : public GpwSession {
public:
    GpwSessionUnknown(GpwSessionManager* manager, const GString& title, int64_t length,
                      GpwSessionState state);

    bool GetTitle(GString& text) const override;
    bool GetUserName(GString& text) const override;
    void GetComment(GString& text) const override;
    // Runs the history check once first.
    GpwSessionState GetState() const override;
    void GetApplication(GString& text) const override;
    bool GetStartTime(GDateValue& time) const override;
    bool GetEndTime(GDateValue& time) const override;
    // An empty record.
    void GetEnvironment(GpwSessionRecord& record) const override;
    const GpwEditLog* GetEditLog() const override;
    bool HasZorvikRecord() const override;
    bool GetZorvikFileID(int32_t index, GBuffer& fileId) const override;
    bool IsKindOf(const GName& typeName) const override;

    void SetComment(const GString& text) { comment = text; }
    void SetCorrupt() { state = GpwSessionState::kCorrupt; }
    // -1 when not known.
    int64_t GetLength() const { return length; }
    GpwSessionManager* GetManager() const { return manager; }
    // What makes sure the history was verified; the manager sets it.
    void SetHistoryCheck(std::function<void()> check) { historyCheck = std::move(check); }

private:
    GpwSessionManager* manager;
    GString title;
    GString comment;
    int64_t length;
    GpwSessionState state;
    std::function<void()> historyCheck;
};
