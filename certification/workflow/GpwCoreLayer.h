#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/core/GSubjectT.h"
#include "base/io/GPathName.h"
#include "base/pki/GTrustStore.h"
#include "certification/sessions/GpwSessionRecord.h"
#include "certification/workflow/GpwOperatorRecord.h"
#include "certification/workflow/GpwSharedEditing.h"

namespace KP2 {
class ToolkitScope;
}

// The process-wide root of the certification workflow's state that belongs
// to no document: the version-2 toolkit, the system and operator records of
// every session environment, and the workflow's English texts. Made by the
// first Start, deleted by the last Stop; both on one thread (the library's
// start-up), the records only read meanwhile. Observers hear aspect 0 for a
// new system record and 1 for a new operator record.
class GpwCoreLayer : public GSubjectT<> {
public:
    static constexpr int32_t kSystemRecordChanged = 0;
    static constexpr int32_t kOperatorRecordChanged = 1;

    // The system block: login name, host name, hardware address.
    using SystemRecord = GpwSystemRecord;

    // The first start also raises the shared-editing count, makes the layer
    // (it reads the product's flavour texts, which must be there by then)
    // and registers the texts 1201010 to 1201200 ("enUS"). A toolkit that
    // does not start raises the toolkit's exception and leaves the count
    // at 0.
    static void Start();
    static void Stop();
    static int32_t GetStartCount();
    // Null outside Start and Stop.
    static GpwCoreLayer* GetInstance();

    const KP2::ToolkitScope& GetToolkit() const { return *toolkit; }
    const SystemRecord& GetSystemRecord() const { return system; }
    void SetSystemRecord(const SystemRecord& record);
    const GpwOperatorRecord& GetOperatorRecord() const { return operatorRecord; }
    // Also puts its name and department under the language-neutral string
    // ids 2000007 and 2000008.
    void SetOperatorRecord(const GpwOperatorRecord& record);
    const GPathName& GetSigningKeyFolder() const { return signingKeyFolder; }
    void SetSigningKeyFolder(const GPathName& folder) { signingKeyFolder = folder; }

    // The audit-trail signature's credentials, from protected configuration:
    // nothing is built in and the folder has no default. The password is
    // overwritten when replaced and when the layer goes. While the folder is
    // unset, the key files and password are the host's
    // (GpwHostSigningSettings), and so is the trust while none is set here.
    enum SigningKey { kWorkflowKey, kPreflightTicketKey };
    void SetSigningKeyFileName(SigningKey key, const GString& fileName);
    // The folder joined with the file name; empty while either is unset.
    GPathName GetSigningKeyFile(SigningKey key) const;
    void SetSigningKeyPassword(const GBuffer& password);
    // A copy, for the one signing that takes it.
    GBuffer GetSigningKeyPassword() const;
    // Whom an audit trail's signer may be (nobody until set).
    void SetAuditTrailTrust(const GTrustStore& trust) { auditTrailTrust = trust; }
    GTrustStore GetAuditTrailTrust() const;

    // The number of texts Start registers.
    static int32_t GetTextCount();

    ~GpwCoreLayer() override;
    GpwCoreLayer(const GpwCoreLayer&) = delete;
    GpwCoreLayer& operator=(const GpwCoreLayer&) = delete;

private:
    GpwCoreLayer();

    std::unique_ptr<KP2::ToolkitScope> toolkit;
    SystemRecord system;
    GpwOperatorRecord operatorRecord;
    GPathName signingKeyFolder;
    GString signingKeyFileNames[2];
    GBuffer signingKeyPassword;
    GTrustStore auditTrailTrust;
};
