#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/core/GName.h"
#include "base/core/GString.h"
#include "certification/sessions/GpwApplicationRegistry.h"

class GADoc;
class GAObject;
class GPageRangeList;

// One text of an edit-log record in one language ("enUS").
struct GpwEditLogDescription {
    GString language;
    GString text;
};

// A page an edit touched, with the areas on it (four numbers each, kept in
// their stored order; the list may be empty).
struct GpwEditLogRegion {
    int32_t page = 0;
    std::vector<std::array<double, 4>> rects;
};

// One edit of a version-1 session: its texts, pages, edit categories and
// the application that made it.
class GpwEditLogRecord {
public:
    // Every category ("/All"), reported.
    GpwEditLogRecord() = default;
    // The texts of a string id in every language table that holds it.
    explicit GpwEditLogRecord(int32_t messageId);
    explicit GpwEditLogRecord(const std::vector<GpwEditLogDescription>& descriptions);
    virtual ~GpwEditLogRecord();
    GpwEditLogRecord(const GpwEditLogRecord&) = default;
    GpwEditLogRecord& operator=(const GpwEditLogRecord&) = default;

    virtual void AddRegion(const GpwEditLogRegion& region);
    const std::vector<GpwEditLogDescription>& GetDescriptions() const { return descriptions; }
    std::vector<GpwEditLogDescription>& GetDescriptions() { return descriptions; }
    const std::vector<GpwEditLogRegion>& GetRegions() const { return regions; }
    std::vector<GpwEditLogRegion>& GetRegions() { return regions; }
    // The text in the language, else the English one, else the first.
    void GetDescriptionText(const GString& language, GString& text) const;
    // Each region's page as a one-page range, in order.
    void GetPages(GPageRangeList& pages) const;

    int32_t GetQuiet() const { return quiet; }
    void SetQuiet(int32_t value) { quiet = value; }
    uint32_t GetCategories() const { return categories; }
    void SetCategories(uint32_t value) { categories = value; }
    const GName& GetApplicationKey() const { return applicationKey; }
    int32_t GetSequenceNumber() const { return sequenceNumber; }

private:
    friend class GpwEditLog;
    std::vector<GpwEditLogDescription> descriptions;
    std::vector<GpwEditLogRegion> regions;
    int32_t quiet = 0;
    uint32_t categories = 0xFFFFFFFFu;
    GName applicationKey;
    int32_t sequenceNumber = 0;
};

// The edit log of a version-1 session: records in the order they were
// added, numbered from 1 and never renumbered, and the identity of each
// application that made one. Stored as two PDF dictionaries (the log and
// the applications). Used on the thread that works on the session.
class GpwEditLog {
public:
    GpwEditLog() = default;

    // The application's identity is taken at its first record here; an id
    // the registry does not know takes the facade's own identity.
    int32_t AddRecord(int32_t applicationId, const GpwEditLogRecord& record);
    bool RemoveRecord(int32_t sequenceNumber);
    GpwEditLogRecord* FindRecord(int32_t sequenceNumber);
    int32_t GetRecordIndex(int32_t sequenceNumber) const;
    const GpwEditLogRecord& GetRecord(int32_t index) const { return records.at(static_cast<size_t>(index)); }
    const GpwApplicationInfo* GetApplication(int32_t sequenceNumber) const;
    const GpwApplicationInfo* GetApplicationAt(int32_t index) const;
    int32_t GetRecordCount() const { return static_cast<int32_t>(records.size()); }

    // "<id>A".
    static GName ApplicationKey(int32_t applicationId);

    // Two new indirect dictionaries of doc holding every record and every
    // application; two null objects for an empty log.
    void Write(GADoc& doc, GAObject& editLog, GAObject& applications) const;
    // Into a fresh log, tolerantly: a malformed part is dropped whole (the
    // records, or the applications), the other one stays; nothing throws.
    void Read(const GAObject& editLog, const GAObject& applications);

private:
    int32_t nextSequenceNumber = 1;
    std::vector<GpwEditLogRecord> records;
    std::map<std::string, GpwApplicationInfo> applications;
};
