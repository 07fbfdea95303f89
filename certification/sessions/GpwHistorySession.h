#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "certification/sessions/GpwHistorySessionCertify1.h"
#include "certification/sessions/GpwHistorySessionCertify2.h"
#include "certification/sessions/GpwSession.h"

// A closed session of a document's history, read back from the document:
// its version-1 record, its version-2 session, or both. Each part is owned
// or borrowed as it was handed over.
class GpwHistorySession : public GpwSessionComposite {
public:
    // Either part may be null; length is the file length at the end of the
    // session's revision, -1 when not known.
    GpwHistorySession(GMaybeOwned<GpwHistorySessionCertify1> part1,
                      GMaybeOwned<GpwHistorySessionCertify2> part2, int64_t length);
    ~GpwHistorySession() override;

    GpwHistorySessionCertify1* GetCertify1() const { return certify1.Get(); }
    GpwHistorySessionCertify2* GetCertify2() const { return certify2.Get(); }
    // The part becomes the one the session answers from. An owned old part
    // that differs goes; handing in the part held already only takes over
    // its ownership when it is offered.
    void SetCertify1(GMaybeOwned<GpwHistorySessionCertify1> part);
    // Hands an owned version-1 part over; the session answers without it
    // from then on. Null, keeping the part, when it is borrowed.
    std::unique_ptr<GpwHistorySessionCertify1> ReleaseCertify1();

    int64_t GetLength() const { return length; }
    // The version-1 part's stamp; false without one.
    bool GetStamp(GBuffer& stamp) const;
    // The stamped file length; -1 without a version-1 part.
    int64_t GetHistoryLength() const;

    GpwSessionState GetState() const override;
    bool HasZorvikRecord() const override;
    bool GetZorvikFileID(int32_t index, GBuffer& fileId) const override;
    bool IsKindOf(const GName& typeName) const override;

private:
    GMaybeOwned<GpwHistorySessionCertify1> certify1;
    GMaybeOwned<GpwHistorySessionCertify2> certify2;
    int64_t length;
};
