/*
 * Reads and builds the version-1 history kept under the document catalog. The find path checks the
 * type at each level and changes nothing, while the create path makes what is missing on the way
 * down. Adding a session stream or a file mapping goes through the create path, so the workflow
 * dictionary comes into being on first use. Stamp changes are added to the dictionary of a session
 * stream the caller already holds.
 */
#include "certification/sessions/GpwVersion1Data.h"

#include <string>

#include "base/core/GArray.h"
#include "certification/sessions/GpwHistoryCheckSum.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAString.h"

namespace {

// The name is built on the first call and shared afterwards, so it does not depend on the
// initialization order of other source files.
const GName& OrvantaKey() {
    static const GName name("VQTR:Orvanta");
    return name;
}
const GName& WorkflowKey() {
    static const GName name("ProvenateWF");
    return name;
}
const GName& VersionKey() {
    static const GName name("Version");
    return name;
}
const GName& StampKey() {
    static const GName name("Stamp");
    return name;
}
const GName& StampChangesKey() {
    static const GName name("StampChanges");
    return name;
}
const GName& SessionsKey() {
    static const GName name("Sessions");
    return name;
}
const GName& FileMappingKey() {
    static const GName name("FileMapping");
    return name;
}

}  // namespace

// The leading :: selects the function of the unnamed namespace; without it these members would
// call themselves without end.
const GName& GpwVersion1Data::OrvantaKey() { return ::OrvantaKey(); }
const GName& GpwVersion1Data::WorkflowKey() { return ::WorkflowKey(); }
const GName& GpwVersion1Data::SessionsKey() { return ::SessionsKey(); }

GADict GpwVersion1Data::FindWorkflowDict(const GADoc& doc) {
    GADict root = doc.GetRoot();
    GAObject orvanta = root.Get(OrvantaKey());
    if (!orvanta.IsOfType(kGADictType)) return GADict();
    GAObject workflow = GADict(orvanta).Get(WorkflowKey());
    return workflow.IsOfType(kGADictType) ? GADict(workflow) : GADict();
}

GADict GpwVersion1Data::GetOrCreateWorkflowDict(GADoc& doc) {
    GADict root = doc.GetRoot();
    GAObject found = root.Get(OrvantaKey());
    GADict orvanta;
    if (found.IsOfType(kGADictType)) {
        orvanta = GADict(found);
    } else {
        orvanta = GADict(doc, kGAIndirect);
        root.Put(OrvantaKey(), orvanta);
    }
    GAObject workflow = orvanta.Get(WorkflowKey());
    if (workflow.IsOfType(kGADictType)) return GADict(workflow);

    GADict made(doc, kGAIndirect);
    orvanta.Put(WorkflowKey(), made);
    made.Put(VersionKey(), GANumber(doc, kGADirect, kVersion));
    GBuffer stamp;
    // A document without a file, or one whose stamp cannot be computed, gets a workflow dictionary
    // with no Stamp entry.
    if (doc.GetFile() && GpwHistoryCheckSumGenerator(doc).ComputeDocumentStamp(stamp)) {
        GAArray values(doc, kGADirect);
        // The bytes are stored as numbers from 0 to 255. Without the cast to uint8_t, byte 0xF0
        // would become -16 instead of 240 where char is signed.
        for (int i = 0; i < stamp.GetLength(); ++i)
            values.Append(GANumber(doc, kGADirect, static_cast<uint8_t>(stamp.GetData()[i])));
        made.Put(StampKey(), values);
    }
    return made;
}

GAArray GpwVersion1Data::GetSessions(GADoc& doc, bool create) {
    if (!create) {
        GADict workflow = FindWorkflowDict(doc);
        if (!workflow.IsValid()) return GAArray();
        GAObject sessions = workflow.Get(SessionsKey());
        // An entry of another type is treated like a missing one here.
        return sessions.IsOfType(kGAArrayType) ? GAArray(sessions) : GAArray();
    }
    GADict workflow = GetOrCreateWorkflowDict(doc);
    return GAGetOrCreateArray(workflow, SessionsKey(), kGAIndirect);
}

GAStream GpwVersion1Data::AppendSessionStream(GADoc& doc, const GBuffer& sessionFile,
                                              const GArray<GAFilter>& filters, const GBuffer& stamp) {
    GAStream stream(doc, GADict(doc, kGADirect), sessionFile, filters, false);
    GADict dict = stream.GetDict();
    dict.Put(VersionKey(), GANumber(doc, kGADirect, kVersion));
    GAString value(doc, stamp, kGADirect);
    // GpwSessionStamp::Patch refuses a stamp that is not hexadecimal. It also expects sixteen zero
    // bytes here if the stamp is to be filled in after the save.
    value.SetHex(true);
    dict.Put(StampKey(), value);
    // Appending at the end keeps the array oldest first, the order ReadSessionFiles returns.
    GetSessions(doc, true).Append(stream);
    return stream;
}

void GpwVersion1Data::AddStampChange(GADoc& doc, GAStream& sessionStream, const GADict& entry) {
    GADict dict = sessionStream.GetDict();
    // The array is made with the first entry and reused for later ones.
    GAGetOrCreateArray(dict, StampChangesKey(), kGAIndirect).Append(entry);
}

GBuffer GpwVersion1Data::AddFileMapping(GADoc& doc, const GString& relativePath, const GString& fullPath) {
    GADict workflow = GetOrCreateWorkflowDict(doc);
    GADict mapping = GAGetOrCreateDict(workflow, FileMappingKey(), kGAIndirect);
    // Tries numbers from 0 until one is unused, so gaps are filled: with FID0 and FID2 present,
    // the new key is FID1.
    for (int32_t n = 0;; ++n) {
        GBuffer key("FID");
        key += GBuffer(n);
        GName name;
        name.Assign(key);
        if (mapping.Has(name)) continue;
        GADict entry(doc, kGAIndirect);
        entry.Put("RelativeDIPath", GAString(doc, relativePath, kGADirect));
        entry.Put("DIPath", GAString(doc, fullPath, kGADirect));
        mapping.Put(name, entry);
        return key;
    }
}

void GpwVersion1Data::ReadSessionFiles(const GADoc& doc, std::vector<GBuffer>& files, int64_t maxBytes) {
    files.clear();
    // GetSessions takes a non-const reference, so a copy of the handle is passed; with create
    // false nothing is added to the document.
    GADoc handle = doc;
    GAArray sessions = GetSessions(handle, false);
    if (!sessions.IsValid()) return;
    const int32_t count = sessions.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        GAObject element = sessions.Get(i);
        GBuffer bytes;
        // GetData takes a 32-bit limit, so a larger maxBytes is cut to INT32_MAX; 5000000000
        // becomes 2147483647.
        if (element.IsOfType(kGAStreamType))
            GAStream(element).GetData(bytes, static_cast<int32_t>(std::min<int64_t>(maxBytes, INT32_MAX)));
        // Pushed even when empty, so that files[i] still belongs to element i of Sessions.
        files.push_back(bytes);
    }
}
