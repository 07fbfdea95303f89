#pragma once

#include <cstdint>

#include "certification/sessions/GpwSession.h"

// The version-2 part of a closed session: a session of the document's
// version-2 data, or one recorded afterwards for a stretch of history that
// had none.
class GpwHistorySessionCertify2 : public GpwSessionCertify2 {
public:
    // A session of the version-2 data: state kRecorded.
    GpwHistorySessionCertify2(const GADoc& doc, KP2::Session* session);
    // Records a closed session in container for the revision starting at
    // startByte, from part1's comment, times and environment, or as edits
    // made outside the workflow without one. Only the last one (last set)
    // takes a pending proof of preflight. State kRecordedAfterwards. Throws
    // what the container throws (a session still open).
    GpwHistorySessionCertify2(const GADoc& doc, KP2::Root& container, int64_t startByte, bool last,
                              const GpwSessionCertify1* part1);
    ~GpwHistorySessionCertify2() override;

    GpwSessionCertify2State GetState() const override { return state; }
    void SetCorrupt() { state = GpwSessionCertify2State::kCorrupt; }

    // The texts of a session recorded for edits outside the workflow.
    static constexpr int32_t kOutsideComment = 1201082;
    static constexpr int32_t kOutsideChanges = 1201110;

private:
    GpwSessionCertify2State state;
};
