#include "presets/database/GfmMessages.h"

#include <iterator>

#include "base/startup/GBaseLib.h"
#include "base/startup/GStartCount.h"
#include "presets/database/GfmModule.h"

namespace {

using Row = GStringFileManager::StringRow;
using namespace GfmMessageCode;

const Row kPresetFileMessageTable[] = {
    {kCopy, "copy"},
    {kFavorites, "Favorites"},
    {kRecent, "Recent"},
    {kSaveFailed, "Save failed"},
    {kChangesNotSaved, "The changes could not be saved in this location."},
    {kUseLocalInstead,
     "Changes cannot be saved in a read-only location. Do you want to save in the \"Local\" category "
     "instead?"},
};

const Row kGxfXmlPresetMessageTable[] = {
    {kUnknownSetting, "Encountered unknown setting '%1' while reading settings file."},
    {kXmlWriteError, "Unexpected error while writing XML file"},
    {kXmlReadErrorOfType, "Unexpected error while reading XML file of type '%1'."},
    {kXmlWriteErrorAtPath, "Unexpected error while writing XML file at path '%1'."},
};

const Row kGxfXmlMessageTable[] = {
    {kXmlWrite, "Error while writing XML"},
    {kXmlWriteWithReason, "Error while writing XML: %1"},
    {kXmlParse, "Error parsing XML file"},
    {kXmlSave, "Error saving XML file"},
};

template <size_t N>
void Register(const Row (&rows)[N]) {
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", rows, static_cast<int32_t>(N), false);
}

template <size_t N>
const GfmMessages::Row* Rows(const Row (&rows)[N], int32_t& count) {
    count = static_cast<int32_t>(N);
    return rows;
}

GStartCount& ToolsCount() {
    static GStartCount count;
    return count;
}
GStartCount& XmlPresetCount() {
    static GStartCount count;
    return count;
}
GStartCount& XmlCount() {
    static GStartCount count;
    return count;
}

}  // namespace

bool GfmToolsLib::Initialize() {
    return ToolsCount().Start([] {
        GfmLibInitialize();
        Register(kPresetFileMessageTable);
        return true;
    });
}

void GfmToolsLib::Terminate() {
    ToolsCount().Stop([] { GfmLibTerminate(); });
}

bool GxfXmlLib::Initialize() {
    return XmlPresetCount().Start([] {
        GfmLibInitialize();
        Register(kGxfXmlPresetMessageTable);
        return true;
    });
}

void GxfXmlLib::Terminate() {
    XmlPresetCount().Stop([] { GfmLibTerminate(); });
}

bool GxfLib::Initialize() {
    return XmlCount().Start([] {
        if (!GBaseLib::Initialize()) return false;
        Register(kGxfXmlMessageTable);
        return true;
    });
}

void GxfLib::Terminate() {
    XmlCount().Stop([] { GBaseLib::Terminate(); });
}

const GfmMessages::Row* GfmMessages::GetPresetFileTable(int32_t& count) {
    return Rows(kPresetFileMessageTable, count);
}
const GfmMessages::Row* GfmMessages::GetXmlPresetTable(int32_t& count) {
    return Rows(kGxfXmlPresetMessageTable, count);
}
const GfmMessages::Row* GfmMessages::GetXmlTable(int32_t& count) { return Rows(kGxfXmlMessageTable, count); }
