#include "presets/actionlists/GmCachedActionList.h"

#include "base/core/GException.h"
#include "base/io/GFileOutStream.h"
#include "base/io/GFileSystem.h"
#include "pdf/objects/GAStream.h"
#include "presets/actionlists/GmLimits.h"

const char* const GmCachedActionList::kNameTemplate = "tmpCachedActionList_XXXXXXXX.tmp";

GmCachedActionList::GmCachedActionList(const GAStream& stream) {
    try {
        GBuffer data;
        stream.GetData(data, GmLimits::kMaxDecodedStream);
        GPathName name = GFileSystem::GetSpecialFolder(GFileSystem::kTempFolder);
        name.AppendString(GString(kNameTemplate));
        temporary = GTempFileGuard::CreateUnique(name);
        GFileOutStream out(temporary.GetPath(), true);
        out.Write(data);
        out.Flush();
    } catch (const GException&) {
        temporary = GTempFileGuard();
    }
    file = std::make_unique<GmActionListFile>(temporary.GetPath(), false);
    // Nothing to keep when the bytes are no action list.
    if (!file->GetActionList()) {
        file = std::make_unique<GmActionListFile>(GPathName(), false);
        temporary = GTempFileGuard();
    }
}

GmCachedActionList::~GmCachedActionList() { file.reset(); }
