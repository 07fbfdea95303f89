/*
 * Holds what the database shows of one preset file, with the file's date to tell whether that is
 * still current. InitFromFile fills the fields from a loaded preset, and WriteInfo and ReadInfo
 * carry them through GfmInfoRecord::Single to and from a dictionary.
 */
#include "presets/database/GfmFileSingle.h"

#include <string>

#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileSystem.h"
#include "presets/database/GfmFile.h"
#include "presets/database/GfmFileInfo.h"
#include "presets/database/GfmInfoRecord.h"

namespace {

// CR LF, LF and CR each become the platform's line end, a single CR.
void UsePlatformLineEnds(GString& text) {
    const GBuffer utf8 = text.ToBuffer(GEncoding::GetUTF8());
    std::string out;
    out.reserve(static_cast<size_t>(utf8.GetLength()));
    const char* data = utf8.GetData();
    bool changed = false;
    for (int32_t i = 0; i < utf8.GetLength(); ++i) {
        // "a\r\nb\nc" becomes "a\rb\rc"; a lone CR takes the other branch and does not count as a
        // change. Testing single bytes is enough, since neither value occurs inside a multi-byte
        // UTF-8 character.
        if (data[i] == '\n' || (data[i] == '\r' && i + 1 < utf8.GetLength() && data[i + 1] == '\n')) {
            if (data[i] == '\r') ++i;
            out += '\r';
            changed = true;
        } else {
            out += data[i];
        }
    }
    if (changed) text = GString(out.data(), static_cast<int>(out.size()), GEncoding::GetUTF8(), true);
}

}  // namespace

GfmFileSingle::GfmFileSingle() = default;

GfmFileSingle::~GfmFileSingle() = default;

GfmEntryKind GfmFileSingle::GetKind() const { return GfmEntryKind::File; }

bool GfmFileSingle::IsOutdated() const {
    GDateValue now;
    return !GetFileDate(now) || !GfmSameDate(now, date);
}

void GfmFileSingle::WriteInfo(GfmInfoDict& dict) const {
    GfmFileBase::WriteInfo(dict);
    GfmInfoRecord::Single record;
    ToRecord(record);
    record.Write(dict);
}

bool GfmFileSingle::ReadInfo(const GfmInfoDict& dict) {
    GfmFileBase::ReadInfo(dict);
    GfmInfoRecord::Single record;
    // Starting from the present values lets a record without "ModificationDate" keep the date and
    // type.
    ToRecord(record);
    const bool ok = record.Read(dict);
    // Runs even when Read fails, because date and type may have been read before the path was
    // missed.
    FromRecord(record);
    return ok;
}

bool GfmFileSingle::InitFromFile(const GPathName& file, const GfmFile& preset) {
    path = file;
    const GfmFileProperties& properties = preset.GetProperties();
    type = properties.GetFileType();
    properties.GetName(name);
    properties.GetAuthor(author);
    properties.GetCompany(company);
    properties.GetDescription(description);
    properties.GetExtraInfo(extraInfo);
    UsePlatformLineEnds(description);
    // Asks for the date of path, so path must be set before this.
    return GetFileDate(date);
}

bool GfmFileSingle::GetFileDate(GDateValue& out) const {
    // One status call: scans ask this of every file.
    return GFileSystem::GetModificationDateNoThrow(path, out);
}
