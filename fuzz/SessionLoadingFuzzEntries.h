#pragma once

// The body of the fuzz target over session loading: the input is a PDF
// with version-1 records, version-2 data and appended revisions. A session
// manager reads its sessions (revisions and both records merged, the list
// built, the audit trail and the history stamps checked) and every session
// is asked for what a listing shows. The merge is checked against its own
// rules: every revision, version-1 record and version-2 session lands in
// exactly one entry, each list in order, and every record ends up in one
// session. Shared with the test that replays its seeds. Answers false when
// an invariant breaks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInputFile.h"
#include "SmallStack.h"
#include "base/core/GBuffer.h"
#include "base/core/GDateValue.h"
#include "base/core/GException.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/sessions/GpwActiveSession.h"
#include "certification/sessions/GpwHistorySession.h"
#include "certification/sessions/GpwSessionManager.h"
#include "pdf/engine/GOLib.h"
#include "pdf/objects/GADoc.h"

namespace vandrelfuzz {

struct SessionLoadingRun {
    std::string path;
    bool ok = true;
};

// Each index of a list of count items is taken once, oldest entry first.
inline bool TakesEachOnce(const std::vector<GpwSessionManager::MergeEntry>& entries, size_t count,
                          int32_t GpwSessionManager::MergeEntry::*field) {
    size_t next = 0;
    for (const auto& entry : entries) {
        const int32_t index = entry.*field;
        if (index < 0) continue;
        // Cursors only move down, so the indexes run up oldest first.
        if (static_cast<size_t>(index) != next) return false;
        ++next;
    }
    return next == count;
}

inline void* UseSessionLoading(void* argument) {
    auto* run = static_cast<SessionLoadingRun*>(argument);
    try {
        GADoc doc(GPathName(run->path.c_str()), GBuffer(""), true);
        try {
            GpwSessionManager manager(doc, 0);
            size_t withV1 = 0;
            for (size_t i = 0; i < manager.GetSessionCount(); ++i) {
                GpwSession* session = manager.GetSession(i);
                GString text;
                session->GetTitle(text);
                session->GetComment(text);
                session->GetApplication(text);
                GDateValue time;
                session->GetStartTime(time);
                session->GetEndTime(time);
                const int state = static_cast<int>(session->GetState());
                run->ok = run->ok && state >= 0 && state <= 3;
                if (auto* history = dynamic_cast<GpwHistorySession*>(session))
                    if (history->GetCertify1() != nullptr) ++withV1;
            }
            run->ok = run->ok && withV1 == static_cast<size_t>(manager.GetV1HistorySessions().GetCount());
            // The open session, when there is one, comes last.
            run->ok = run->ok && (manager.GetActiveSession() == nullptr ||
                                  manager.GetSession(manager.GetSessionCount() - 1) ==
                                      static_cast<GpwSession*>(manager.GetActiveSession()));
            // Reading the states of the version-1 history ran its check.
            run->ok =
                run->ok && (manager.GetV1HistorySessions().GetCount() == 0 || manager.AreChecksumsVerified());
            GBuffer stamp;
            run->ok = run->ok && (!manager.GetOriginalStamp(stamp) || stamp.GetLength() == 20);
            // The merge once more, from a manager of its own whose lists go
            // first.
            GpwSessionManager probe(doc, 0);
            GpwSessionManager::HistoryLists lists;
            probe.CollectHistorySessions(lists);
            const std::vector<GpwSessionManager::MergeEntry> entries = probe.MergeHistory(lists);
            run->ok = run->ok &&
                      TakesEachOnce(entries, static_cast<size_t>(lists.revisions.GetCount()),
                                    &GpwSessionManager::MergeEntry::revision) &&
                      TakesEachOnce(entries, lists.v1.size(), &GpwSessionManager::MergeEntry::v1) &&
                      TakesEachOnce(entries, lists.v2.size(), &GpwSessionManager::MergeEntry::v2);
            for (const auto& entry : entries)
                run->ok = run->ok && (entry.revision >= 0 || entry.v1 >= 0 || entry.v2 >= 0);
        } catch (const GException&) {
        } catch (const KP2::Exception&) {
        }
        doc.Close();
    } catch (const GException&) {
    }
    return nullptr;
}

inline bool FuzzSessionLoading(const uint8_t* data, size_t size) {
    static const bool started = GOLib::Initialize() && (KP2::Toolkit::Initialize(), true);
    if (!started) return false;
    const FuzzInputFile input("sesloadfuzz", data, size);
    if (input.Path().empty()) return true;
    SessionLoadingRun run;
    run.path = input.Path();
    return RunOnSmallStack(UseSessionLoading, &run) && run.ok;
}

}  // namespace vandrelfuzz
