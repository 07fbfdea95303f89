#pragma once

// The body of the fuzz target over a document's closed sessions: the input
// is a PDF file. Every element of its version-1 Sessions array becomes a
// history part over a cache entry, its version-2 sessions are read from the
// catalog's Metadata, the parts are paired by index into history sessions,
// and the history is verified against the file. Shared with the test that
// replays its seeds. Answers false when an invariant breaks.

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/sessions/GpwHistoryCheckSumVerifier.h"
#include "certification/sessions/GpwHistorySession.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GAObjectCache.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAStream.h"

namespace vandrelfuzz {

// Element index of a document's version-1 Sessions array, found again
// whenever the caches were emptied.
class HistoryElement : public GACachedObject {
public:
    HistoryElement(const GADoc& doc, int32_t index) : GACachedObject(doc), index(index) {}

    static GAArray Sessions(const GADoc& doc) {
        const GAObject orvanta = doc.GetRoot().Get(GName("VQTR:Orvanta"));
        if (!orvanta.IsValid() || orvanta.GetType() != kGADictType) return GAArray();
        const GAObject workflow = GADict(orvanta).Get(GName("ProvenateWF"));
        if (!workflow.IsValid() || workflow.GetType() != kGADictType) return GAArray();
        const GAObject list = GADict(workflow).Get(GName("Sessions"));
        return list.IsValid() && list.GetType() == kGAArrayType ? GAArray(list) : GAArray();
    }

    // One part per element (at most limit), each continuing the one before.
    static std::vector<std::unique_ptr<GpwHistorySessionCertify1>> ReadParts(const GADoc& doc,
                                                                             int32_t limit = 1 << 30) {
        std::vector<std::unique_ptr<GpwHistorySessionCertify1>> parts;
        const GAArray list = Sessions(doc);
        const int32_t count = list.IsValid() ? list.GetCount() : 0;
        for (int32_t i = 0; i < count && i < limit; ++i) {
            GpwSessionCertify1* previous = parts.empty() ? nullptr : parts.back().get();
            parts.push_back(std::make_unique<GpwHistorySessionCertify1>(
                nullptr, GRef<GACachedObject>(new HistoryElement(doc, i)), previous));
        }
        return parts;
    }

protected:
    GRef<GRefCount> Compute() override {
        const GAArray list = Sessions(GetDoc());
        if (!list.IsValid() || index >= list.GetCount()) return GRef<GRefCount>();
        return GRef<GRefCount>(list.Get(index).GetImp());
    }

private:
    int32_t index;
};

struct HistoryRun {
    std::string path;
    bool ok = true;
};

inline bool FileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

inline std::string NativeOf(const GPathName& path) {
    const GBuffer bytes = path.GetNativeBytes();
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

inline void VerifyAll(HistoryRun& run, const GADoc& doc,
                      std::vector<std::unique_ptr<GpwHistorySessionCertify1>>& parts) {
    try {
        GpwHistoryCheckSumVerifier verifier(doc, nullptr);
        for (size_t i = 0; i < parts.size(); ++i) {
            const bool first = verifier.VerifySession(*parts[i], static_cast<int32_t>(i));
            // A check answers the same whatever was checked before it.
            const bool again = verifier.VerifySession(*parts[i], static_cast<int32_t>(i));
            run.ok = run.ok && first == again;
            parts[i]->SetVerified(first);
            GBuffer stamp;
            if (!parts[i]->GetStamp(stamp)) run.ok = run.ok && !first;
        }
        GBuffer stamp(std::string(20, '\0').data(), 20);
        run.ok = run.ok && verifier.VerifyDocumentStamp(stamp) == verifier.VerifyDocumentStamp(stamp);
    } catch (const GException&) {
        // PDF-layer errors of the records the verifier must read.
    }
}

inline void ReadHistory(HistoryRun& run, const GADoc& doc) {
    std::vector<std::unique_ptr<GpwHistorySessionCertify1>> parts;
    try {
        parts = HistoryElement::ReadParts(doc, 32);
    } catch (const GException&) {
        return;
    }
    std::vector<std::string> files;
    for (auto& part : parts) {
        GpwHistorySessionCertify1* raw = part.get();
        files.push_back(NativeOf(raw->GetSessionFilePath()));
        GBuffer stamp;
        const bool stamped = raw->GetStamp(stamp);
        const uint32_t length = raw->GetHistoryLength();
        if (stamped) {
            const auto* b = reinterpret_cast<const uint8_t*>(stamp.GetData());
            run.ok = run.ok && stamp.GetLength() == 16 &&
                     length ==
                         ((uint32_t{b[12]} << 24) | (uint32_t{b[13]} << 16) | (uint32_t{b[14]} << 8) | b[15]);
        } else {
            run.ok = run.ok && length == 0;
        }
        GString text;
        raw->GetComment(text);
        raw->GetApplication(text);
        GpwSessionRecord record;
        raw->GetEnvironment(record);
        (void)raw->GetJobInfo();
        (void)raw->GetEditLog();
        GBuffer bytes;
        for (int32_t i = 0; i < 3; ++i) {
            (void)raw->IsZorvikEntryInvalid(i);
            raw->GetZorvikSessionStamp(i, bytes);
            (void)raw->GetZorvikFileID(i, bytes);
        }
        (void)raw->FindEarlierStampOffset(raw->GetHistoryLength());
        raw->SetHistoryCheck([&run, &doc, &parts] { VerifyAll(run, doc, parts); });
    }

    // The version-2 sessions of the catalog's Metadata.
    KP2::Root container;
    try {
        const GAObject metadata = doc.GetRoot().Get(GName("Metadata"));
        if (metadata.IsValid() && metadata.GetType() == kGAStreamType) {
            GBuffer packet;
            GAStream(metadata).GetData(packet, 1 << 20);
            container.ReadXMP(std::string(packet.GetData(), static_cast<size_t>(packet.GetLength())));
        }
    } catch (const std::exception&) {
        container.Clear();
    } catch (const GException&) {
        container.Clear();
    }
    std::vector<std::unique_ptr<GpwHistorySession>> sessions;
    const std::vector<KP2::Session*> recorded = container.GetSessions();
    const size_t count = std::max(parts.size(), recorded.size());
    for (size_t i = 0; i < count; ++i) {
        GpwHistorySessionCertify1* part1 = i < parts.size() ? parts[i].get() : nullptr;
        std::unique_ptr<GpwHistorySessionCertify2> part2;
        if (i < recorded.size()) {
            part2 = std::make_unique<GpwHistorySessionCertify2>(doc, recorded[i]);
            if (i % 3 == 2) part2->SetCorrupt();
        } else if (i + 1 == count) {
            try {
                part2 = std::make_unique<GpwHistorySessionCertify2>(doc, container, 0, true, part1);
            } catch (const std::exception&) {
            }
        }
        sessions.push_back(std::make_unique<GpwHistorySession>(
            part1 ? GMaybeOwned<GpwHistorySessionCertify1>(*part1) : GMaybeOwned<GpwHistorySessionCertify1>(),
            GMaybeOwned<GpwHistorySessionCertify2>(std::move(part2)), -1));
    }
    for (const auto& session : sessions) {
        const int32_t state = static_cast<int32_t>(session->GetState());
        run.ok = run.ok && state >= 0 && state <= 3;
        GString text;
        session->GetComment(text);
        GBuffer id;
        (void)session->GetZorvikFileID(0, id);
    }
    sessions.clear();
    parts.clear();
    // Every temporary session file went with its part.
    for (const std::string& file : files) run.ok = run.ok && !FileExists(file);
}

inline void* UseHistory(void* argument) {
    auto* run = static_cast<HistoryRun*>(argument);
    try {
        GADoc doc(GPathName(run->path.c_str()), GBuffer(""), false);
        try {
            ReadHistory(*run, doc);
        } catch (const GException&) {
        }
        doc.Close();
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzHistory(const uint8_t* data, size_t size) {
    static const bool started = GOLib::Initialize() && (KP2::Toolkit::Initialize(), true);
    if (!started) return false;
    const FuzzInputFile input("histfuzz", data, size);
    if (input.Path().empty()) return true;
    HistoryRun run;
    run.path = input.Path();
    return RunOnSmallStack(UseHistory, &run) && run.ok;
}

}  // namespace vandrelfuzz
