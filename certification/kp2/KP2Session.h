#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "certification/kp2/KP2AltText.h"
#include "certification/kp2/KP2DataValue.h"

namespace KP2 {

class Certificate;
class User;

// One editing period of the version-2 data. It holds the certificates made
// in it (shared with the container's list) and names its user (shared with
// the container and other sessions). Used by one thread at a time.
class Session {
public:
    Session() = default;
    // Lets every certificate go (their session becomes none).
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int64_t GetId() const { return id; }
    void SetId(int64_t value) { id = value; }
    // Read from the XMP; such a session is never written again whole.
    bool IsStored() const { return stored; }
    void SetStored(bool value) { stored = value; }
    bool IsStripped() const { return stripped; }

    const std::tm& GetStartTime() const { return startTime; }
    void SetStartTime(const std::tm& value) { startTime = value; }
    // Without an end time set: the current UTC time, kept but not marked as
    // set, so each call gives the time of that call.
    const std::tm& GetEndTime();
    void SetEndTime(const std::tm& value);
    bool HasEndTime() const { return endTimeSet; }
    int64_t GetStartByte() const { return startByte; }
    void SetStartByte(int64_t value) { startByte = value; }

    const std::set<std::string>& GetZones() const { return zones; }
    std::set<std::string>& GetZones() { return zones; }
    const AltText& GetComment() const { return comment; }
    AltText& GetComment() { return comment; }
    const std::vector<AltText>& GetChangeDescriptions() const { return changeDescriptions; }
    std::vector<AltText>& GetChangeDescriptions() { return changeDescriptions; }
    const std::map<std::string, DataValue>& GetData() const { return data; }
    std::map<std::string, DataValue>& GetData() { return data; }

    const std::shared_ptr<User>& GetUser() const { return user; }
    void SetUser(std::shared_ptr<User> value) { user = std::move(value); }

    const std::string& GetToolId() const { return toolId; }
    void SetToolId(const std::string& value) { toolId = value; }
    const std::string& GetToolVersion() const { return toolVersion; }
    void SetToolVersion(const std::string& value) { toolVersion = value; }
    const AltText& GetToolDescription() const { return toolDescription; }
    AltText& GetToolDescription() { return toolDescription; }
    const std::string& GetApplicationId() const { return applicationId; }
    void SetApplicationId(const std::string& value) { applicationId = value; }
    const std::string& GetApplicationVersion() const { return applicationVersion; }
    void SetApplicationVersion(const std::string& value) { applicationVersion = value; }
    const AltText& GetApplicationDescription() const { return applicationDescription; }
    AltText& GetApplicationDescription() { return applicationDescription; }

    // The certificates held, by identity.
    const std::map<const Certificate*, std::shared_ptr<Certificate>>& GetCertificates() const {
        return certificates;
    }
    // Takes a share of the certificate (a new one when it has none yet) and
    // becomes its session; a certificate already held changes nothing.
    void AttachCertificate(const std::shared_ptr<Certificate>& certificate);
    std::shared_ptr<Certificate> FindCertificate(const Certificate* certificate) const;
    // Lets it go and clears its session; one not held changes nothing.
    void DetachCertificate(const Certificate* certificate);
    // Counts the attaches and detaches that changed what is held.
    uint64_t GetCertificateChanges() const { return certificateChanges; }

    // Keeps id, start time, start byte, zones and certificates; the end time
    // becomes the zero time (set), every descriptive field and the user go.
    void Strip();
    // PropertyException 9 for a negative id ("session_id"), then for a
    // negative start byte ("start_byte").
    void Validate() const;

private:
    int64_t id = -1;
    bool stored = false;
    bool stripped = false;
    std::shared_ptr<User> user;
    std::map<const Certificate*, std::shared_ptr<Certificate>> certificates;
    uint64_t certificateChanges = 0;
    std::set<std::string> zones;
    std::tm startTime{};
    std::tm endTime{};
    bool endTimeSet = false;
    int64_t startByte = -1;
    AltText comment;
    std::vector<AltText> changeDescriptions;
    std::map<std::string, DataValue> data;
    std::string toolId;
    std::string toolVersion;
    AltText toolDescription;
    std::string applicationId;
    std::string applicationVersion;
    AltText applicationDescription;
};

}  // namespace KP2
