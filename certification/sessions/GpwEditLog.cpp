#include "certification/sessions/GpwEditLog.h"

#include "base/core/GBuffer.h"
#include "base/core/GPageRangeList.h"
#include "base/io/GEncoding.h"
#include "base/io/GStringFileManager.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"

namespace {

struct Keys {
    GName records{"Records"}, version{"Version"}, appId{"AppID"}, description{"Description"}, desc{"Desc"},
        language{"Language"}, regions{"Regions"}, page{"Page"}, rects{"Rects"}, cryptic{"Cryptic"},
        shortUser{"ShortUser"}, longUser{"LongUser"};
};

const Keys& K() {
    static const Keys keys;
    return keys;
}

std::string Bytes(const GName& name) {
    const GBuffer& text = name.GetText();
    return std::string(text.GetData(), static_cast<size_t>(text.GetLength()));
}

GString TextOf(const GAObject& value) {
    GString text;
    GAString(value).GetText(text);
    return text;
}

GAName NameOf(GADoc& doc, const GString& text) {
    GBuffer bytes;
    if (text.ConvertTo(bytes, GPlatformEncoding::GetDefault()) < 0) bytes = text.GetBuffer();
    return GAName(doc, bytes, kGADirect);
}

GAObject Number(GADoc& doc, double value) { return GANumber(doc, kGADirect, value); }

bool IsEnglish(const GString& language) { return language == GString("enUS") || language == GString("enGB"); }

}  // namespace

GpwEditLogRecord::GpwEditLogRecord(int32_t messageId) {
    for (const GString& language : GStringFileManager::GetLanguages()) {
        GString text;
        if (GStringFileManager::FindString(language, messageId, text))
            descriptions.push_back({language, text});
    }
}

GpwEditLogRecord::GpwEditLogRecord(const std::vector<GpwEditLogDescription>& descriptions)
    : descriptions(descriptions) {}

GpwEditLogRecord::~GpwEditLogRecord() = default;

void GpwEditLogRecord::AddRegion(const GpwEditLogRegion& region) { regions.push_back(region); }

void GpwEditLogRecord::GetDescriptionText(const GString& language, GString& text) const {
    text.Clear();
    for (const GpwEditLogDescription& description : descriptions) {
        if (description.language == language) {
            text = description.text;
            return;
        }
    }
    for (const GpwEditLogDescription& description : descriptions) {
        if (IsEnglish(description.language)) {
            text = description.text;
            return;
        }
    }
    if (!descriptions.empty()) text = descriptions.front().text;
}

void GpwEditLogRecord::GetPages(GPageRangeList& pages) const {
    pages.Clear();
    for (const GpwEditLogRegion& region : regions) pages.AddRange(region.page, region.page);
}

GName GpwEditLog::ApplicationKey(int32_t applicationId) {
    return GName((std::to_string(applicationId) + "A").c_str());
}

int32_t GpwEditLog::AddRecord(int32_t applicationId, const GpwEditLogRecord& record) {
    const GName key = ApplicationKey(applicationId);
    const std::string keyBytes = Bytes(key);
    if (applications.count(keyBytes) == 0) {
        const GpwApplicationInfo* identity = GpwApplicationRegistry::Find(applicationId);
        if (identity == nullptr) {
            // An id no one registered: the facade's own identity, else the
            // running product's; never none.
            if (const GpwCertifyWorkflowInterface* facade = GpwCertifyWorkflowInterface::GetInstance())
                identity = GpwApplicationRegistry::Find(facade->GetOwnApplicationId());
        }
        applications.emplace(keyBytes, identity ? *identity : GpwApplicationRegistry::MakeDefaultIdentity());
    }
    GpwEditLogRecord copy = record;
    copy.applicationKey = key;
    copy.sequenceNumber = nextSequenceNumber++;
    records.push_back(std::move(copy));
    return records.back().sequenceNumber;
}

bool GpwEditLog::RemoveRecord(int32_t sequenceNumber) {
    const int32_t index = GetRecordIndex(sequenceNumber);
    if (index < 0) return false;
    records.erase(records.begin() + index);
    return true;
}

GpwEditLogRecord* GpwEditLog::FindRecord(int32_t sequenceNumber) {
    const int32_t index = GetRecordIndex(sequenceNumber);
    return index < 0 ? nullptr : &records[static_cast<size_t>(index)];
}

int32_t GpwEditLog::GetRecordIndex(int32_t sequenceNumber) const {
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].sequenceNumber == sequenceNumber) return static_cast<int32_t>(i);
    return -1;
}

const GpwApplicationInfo* GpwEditLog::GetApplication(int32_t sequenceNumber) const {
    return GetApplicationAt(GetRecordIndex(sequenceNumber));
}

const GpwApplicationInfo* GpwEditLog::GetApplicationAt(int32_t index) const {
    if (index < 0 || index >= GetRecordCount()) return nullptr;
    auto found = applications.find(Bytes(records[static_cast<size_t>(index)].applicationKey));
    return found == applications.end() ? nullptr : &found->second;
}

void GpwEditLog::Write(GADoc& doc, GAObject& editLog, GAObject& applicationsOut) const {
    if (records.empty()) {
        editLog = GANull();
        applicationsOut = GANull();
        return;
    }
    const Keys& k = K();
    GADict logDict(doc, kGAIndirect);
    GADict appsDict(doc, kGAIndirect);
    for (const auto& [key, identity] : applications) {
        GADict app(doc, kGADirect);
        app.Put(k.cryptic, GAString(doc, identity.identifier, kGADirect));
        app.Put(k.shortUser, GAString(doc, identity.shortName, kGADirect));
        app.Put(k.longUser, GAString(doc, identity.longName, kGADirect));
        app.Put(k.version,
                GAString(doc, identity.versionText.IsEmpty() ? identity.version : identity.versionText,
                         kGADirect));
        GName name;
        name.Assign(GBuffer(key.data(), static_cast<int>(key.size())));
        appsDict.Put(name, app);
    }
    // Every record and region: arrays have no limit of their own.
    GAArray recordArray(doc, kGADirect);
    for (const GpwEditLogRecord& record : records) {
        GADict entry(doc, kGADirect);
        entry.Put(k.version, Number(doc, 1));
        entry.Put(k.appId, GAName(doc, record.applicationKey.GetText(), kGADirect));
        GAArray descriptions(doc, kGADirect);
        for (const GpwEditLogDescription& description : record.descriptions) {
            GADict text(doc, kGADirect);
            text.Put(k.desc, GAString(doc, description.text, kGADirect));
            text.Put(k.language, NameOf(doc, description.language));
            descriptions.Append(text);
        }
        entry.Put(k.description, descriptions);
        if (!record.regions.empty()) {
            GAArray regions(doc, kGADirect);
            for (const GpwEditLogRegion& region : record.regions) {
                GADict area(doc, kGADirect);
                area.Put(k.page, Number(doc, region.page));
                if (!region.rects.empty()) {
                    GAArray rects(doc, kGADirect);
                    for (const auto& rect : region.rects) {
                        GAArray numbers(doc, kGADirect);
                        for (double value : rect) numbers.Append(Number(doc, value));
                        rects.Append(numbers);
                    }
                    area.Put(k.rects, rects);
                }
                regions.Append(area);
            }
            entry.Put(k.regions, regions);
        }
        recordArray.Append(entry);
    }
    logDict.Put(k.records, recordArray);
    logDict.Put(k.version, Number(doc, 1));
    editLog = logDict;
    applicationsOut = appsDict;
}

void GpwEditLog::Read(const GAObject& editLog, const GAObject& applicationsIn) {
    const Keys& k = K();
    if (applicationsIn.IsValid() && applicationsIn.GetType() == kGADictType) {
        try {
            GADictIterator entries{GADict(applicationsIn)};
            GName key;
            GAObject value;
            while (entries.Next(key, value)) {
                const GADict app(value);
                GpwApplicationInfo identity;
                identity.shortName = TextOf(app.GetString(k.shortUser));
                identity.longName = TextOf(app.GetString(k.longUser));
                identity.version = TextOf(app.GetString(k.version));
                applications[Bytes(key)] = identity;
            }
        } catch (const GAException&) {
            applications.clear();
        }
    }
    if (!editLog.IsValid() || editLog.GetType() != kGADictType) return;
    std::vector<GpwEditLogRecord> read;
    try {
        const GADict log(editLog);
        (void)log.GetNumber(k.version);
        const GAArray list = log.GetArray(k.records);
        const int32_t count = list.GetCount();
        read.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const GADict entry(list.Get(i));
            GpwEditLogRecord record;
            record.applicationKey.Assign(entry.GetName(k.appId).GetBytes());
            const GAArray descriptions = entry.GetArray(k.description);
            for (int32_t d = 0; d < descriptions.GetCount(); ++d) {
                const GADict text(descriptions.Get(d));
                GpwEditLogDescription description;
                description.text = TextOf(text.GetString(k.desc));
                description.language =
                    GString(text.GetName(k.language).GetBytes(), GPlatformEncoding::GetDefault(), false);
                record.descriptions.push_back(std::move(description));
            }
            if (entry.Has(k.regions)) {
                const GAArray regions = entry.GetArray(k.regions);
                for (int32_t r = 0; r < regions.GetCount(); ++r) {
                    const GADict area(regions.Get(r));
                    GpwEditLogRegion region;
                    region.page = area.GetNumber(k.page).GetInt();
                    if (area.Has(k.rects)) {
                        const GAArray rects = area.GetArray(k.rects);
                        for (int32_t q = 0; q < rects.GetCount(); ++q) {
                            const GAArray numbers(rects.Get(q));
                            if (numbers.GetCount() < 4) throw GAExWrongObjectType();
                            std::array<double, 4> rect{};
                            for (int32_t n = 0; n < 4; ++n)
                                rect[static_cast<size_t>(n)] = GANumber(numbers.Get(n)).GetValue();
                            region.rects.push_back(rect);
                        }
                    }
                    record.regions.push_back(std::move(region));
                }
            }
            record.sequenceNumber = nextSequenceNumber++;
            read.push_back(std::move(record));
        }
    } catch (const GAException&) {
        records.clear();
        return;
    }
    for (GpwEditLogRecord& record : read) records.push_back(std::move(record));
}
