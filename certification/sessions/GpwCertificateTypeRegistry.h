#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "certification/sessions/GpwCertificate.h"

// What an application supplies for each certificate type it makes.
class GpwCertificateTypeHandler {
public:
    virtual ~GpwCertificateTypeHandler();
    // The type served.
    virtual void GetCertificateID(GpwCertificateID& record) const = 0;
    // Asked when a certificate of the type is added to the document; a
    // refusal keeps it out. Accepts by default.
    virtual bool AcceptCertificate(const GADoc& doc, const GBuffer& certificateId);
    // The two checks a host asks for a certificate of the type; the result
    // is a certificate state (0 unknown by default).
    virtual int32_t CheckCertificate(const GADoc& doc, const GBuffer& certificateId);
    virtual int32_t RecheckCertificate(const GADoc& doc, const GBuffer& certificateId);
};

// The process-wide table of certificate types: records in order of
// registration, each type's handler (owned) and the application that
// registered it. An index stays that type's until it is removed; a removed
// type leaves its slot empty. Used on the facade's thread only.
class GpwCertificateTypeRegistry {
public:
    // The registry takes the handler out of holder; a type of kind 0 is not
    // registered (-1) and the handler stays in holder. A type id already
    // there is removed first.
    static int32_t Register(std::unique_ptr<GpwCertificateTypeHandler>& holder, int32_t applicationId);
    // Removes the type at the index; an empty or outside index does nothing.
    static int32_t Unregister(int32_t index);
    // -1 when none.
    static int32_t Find(const GBuffer& typeId);
    static const GpwCertificateID* GetRecord(int32_t index);
    static const GpwCertificateID* FindRecord(const GBuffer& typeId);
    static GpwCertificateTypeHandler* GetHandler(const GBuffer& typeId);
    // -1 when the type id is not registered.
    static int32_t GetApplication(const GBuffer& typeId);
    // Every registered record in order; without all only those with a
    // handler.
    static void List(std::vector<const GpwCertificateID*>& records, bool all);
    static void Clear();
};
