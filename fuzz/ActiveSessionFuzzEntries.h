#pragma once

// The body of the fuzz target over the open session's readers of saved
// files: the input is a PDF; the removed signatures of every session stream
// its catalog lists are read, written into a new record and read back, and
// the stream's stamp is patched, with the first form field as the
// signature. A version-1 part of an open session is bound to the document,
// takes the removed signatures back from every stream and writes its
// session stream. Shared with the test that replays its seeds. Answers false
// when an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GException.h"
#include "base/io/GPathName.h"
#include "certification/sessions/GpwActiveSessionCertify1.h"
#include "certification/sessions/GpwRemovedSignatures.h"
#include "certification/sessions/GpwSessionStamp.h"
#include "pdf/engine/GOLib.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAStream.h"

namespace vandrelfuzz {

struct ActiveSessionRun {
    std::string path;
    bool ok = true;
};

inline void* UseActiveSession(void* argument) {
    auto* run = static_cast<ActiveSessionRun*>(argument);
    try {
        GADoc doc(GPathName(run->path.c_str()), GBuffer(""), true);
        try {
            const GADict root = doc.GetRoot();
            GADict field;
            const GAObject form = root.Get(GName("AcroForm"));
            if (form.IsValid() && form.GetType() == kGADictType) {
                const GAObject fields = GADict(form).Get(GName("Fields"));
                if (fields.IsValid() && fields.GetType() == kGAArrayType && GAArray(fields).GetCount() > 0) {
                    const GAObject first = GAArray(fields).Get(0);
                    if (first.IsValid() && first.GetType() == kGADictType) field = GADict(first);
                }
            }
            GpwActiveSessionCertify1 part(nullptr, nullptr, doc, GPathName());
            size_t restored = 0;
            const GAObject sessions = root.Get(GName("Sessions"));
            if (sessions.IsValid() && sessions.GetType() == kGAArrayType) {
                const GAArray list(sessions);
                const int32_t count = list.GetCount() < 64 ? list.GetCount() : 64;
                for (int32_t i = 0; i < count; ++i) {
                    const GAObject entry = list.Get(i);
                    if (!entry.IsValid() || entry.GetType() != kGAStreamType) continue;
                    GpwRemovedSignatures removed(doc);
                    removed.Read(entry);
                    const size_t read = removed.Get().size();
                    part.ReadRemovedSignatures(entry);
                    restored += read;
                    run->ok = run->ok && part.GetRemovedSignatures().size() == restored;
                    GADict record(doc, kGADirect);
                    removed.Write(record);
                    run->ok = run->ok && removed.IsEmpty();
                    GpwRemovedSignatures again(doc);
                    again.Read(GAStream(doc, record, GBuffer("x"), GArray<GAFilter>(), false));
                    run->ok = run->ok && again.Get().size() == read;
                    const int64_t before = doc.GetFile() ? doc.GetFile()->GetSize() : -1;
                    GpwSessionStamp::Patch(GAStream(entry), field.IsValid() ? &field : nullptr);
                    // Patches are made in place: the file keeps its length.
                    run->ok = run->ok && (doc.GetFile() ? doc.GetFile()->GetSize() : -1) == before;
                }
            }
            const GAStream written = part.WriteSessionStream(GArray<GAFilter>());
            // Every restored signature went into the new stream.
            run->ok = run->ok && part.GetRemovedSignatures().empty();
            if (restored > 0) {
                GpwRemovedSignatures back(doc);
                back.Read(written);
                run->ok = run->ok && back.Get().size() == restored;
            }
        } catch (const GException&) {
        }
        doc.Close();
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzActiveSession(const uint8_t* data, size_t size) {
    static const bool started = GOLib::Initialize();
    if (!started) return false;
    const FuzzInputFile input("actsesfuzz", data, size);
    if (input.Path().empty()) return true;
    ActiveSessionRun run;
    run.path = input.Path();
    return RunOnSmallStack(UseActiveSession, &run) && run.ok;
}

}  // namespace vandrelfuzz
