#include "certification/workflow/GpwCoreLayer.h"

#include <mutex>

#include "base/core/GException.h"
#include "base/core/GSecretBuffer.h"
#include "base/core/GStaticSlot.h"
#include "base/io/GEncoding.h"
#include "base/io/GStringFileManager.h"
#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/sessions/GpwApplicationRegistry.h"
#include "certification/sessions/GpwCertifyWorkflowInterface.h"
#include "certification/workflow/GpwHostIdentity.h"
#include "certification/workflow/GpwHostSigningSettings.h"
#include "presets/actionlists/GmLib.h"

namespace {

const GStringFileManager::StringRow kTexts[] = {
    {1201010, "Changed annotation(s)"},
    {1201011, "Changed bookmark(s)"},
    {1201012, "Changed article thread(s)"},
    {1201013, "Changed name tree"},
    {1201014, "Changed num tree"},
    {1201015, "Pages are inserted"},
    {1201016, "Pages are moved"},
    {1201017, "Annotations are imported"},
    {1201018, "Article thread has been added"},
    {1201019, "Article thread has been removed"},
    {1201020, "Thumbnails have changed"},
    {1201021, "Page labels have changed"},
    {1201022, "Page content has been modified"},
    {1201023, "Pages were deleted"},
    {1201024, "Pages were replaced"},
    {1201025, "Annotation was added"},
    {1201026, "Annotation was removed"},
    {1201027, "Pages have changed (deleted, moved or removed)"},
    {1201028, "Preflight Signature was updated"},
    {1201029, "Modified before Edit Log was started"},
    {1201061, "Provenate Job Info Changed"},
    {1201065, "Proof of Preflight Ticket was added"},
    {1201070, "Original document"},
    {1201071, "Non-Provenate session"},
    {1201072, "Active Session"},
    {1201073, "Session started by adding Proof of Preflight Ticket"},
    {1201080, "Not in Provenate workflow"},
    {1201081, "In Provenate workflow"},
    {1201082, "Edited outside the Provenate workflow"},
    {1201083, "Corrupt"},
    {1201090, "Orvanta Preflight Certificate v%1"},
    {1201094, "Conforms to Preflight Profile"},
    {1201095, "Conforms to Preflight Profile %1"},
    {1201096, "Conforms to Preflight Profile (no Preflight Profile set)"},
    {1201105, "Not preflighted"},
    {1201106, "Preflighted with errors"},
    {1201107, "Preflighted successfully"},
    {1201110, "Unknown edits done outside the Provenate workflow"},
    {1201111, "Unknown edits detected (the digital signature has been made invalid)"},
    {1201150, "Provenate PDF 2 signing failed"},
    {1201151, "Signing the digital signature failed for unknown reasons"},
    {1201152, "Signing the digital signature failed: %1"},
    {1201154, "Could not add digital signature"},
    {1201156, "Could not remove digital signature"},
    {1201200, "Non-existing certificate ID"},
};

// Under StartLock: hosts may start and stop the layer on any thread.
int32_t& StartCount() {
    static int32_t count = 0;
    return count;
}

std::mutex& StartLock() {
    static std::mutex lock;
    return lock;
}

GStaticSlot<GpwCoreLayer>& Layer() {
    static GStaticSlot<GpwCoreLayer> layer;
    return layer;
}

}  // namespace

GpwCoreLayer::GpwCoreLayer() {
    const GpwHostIdentity* identity = GpwHostIdentity::Get();
    system = {identity->logonName, identity->networkName, identity->macAddress};
    toolkit = std::make_unique<KP2::ToolkitScope>();
    // The writer identity every new version-2 session records.
    const GpwApplicationInfo product = GpwApplicationRegistry::MakeDefaultIdentity();
    auto utf8 = [](const GString& text) {
        GBuffer bytes;
        text.ConvertTo(bytes, GEncoding::GetUTF8());
        return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
    };
    KP2::Toolkit::SetApplicationId(utf8(product.identifier));
    KP2::Toolkit::SetApplicationVersion(utf8(product.version));
    KP2::AltText& description = KP2::Toolkit::GetApplicationDescription();
    description.GetPairs().clear();
    description.SetText(std::string(), KP2::Toolkit::GetDefaultLanguage(),
                        utf8(product.GetApplicationText()));
}

GpwCoreLayer::~GpwCoreLayer() {
    GWipeBuffer(signingKeyPassword);
    toolkit.reset();
}

void GpwCoreLayer::SetSigningKeyFileName(SigningKey key, const GString& fileName) {
    signingKeyFileNames[key == kPreflightTicketKey ? 1 : 0] = fileName;
}

GPathName GpwCoreLayer::GetSigningKeyFile(SigningKey key) const {
    if (signingKeyFolder.IsEmpty())
        return GpwHostSigningSettings::GetKeyFile(key == kPreflightTicketKey ? 1 : 0);
    const GString& name = signingKeyFileNames[key == kPreflightTicketKey ? 1 : 0];
    if (signingKeyFolder.IsEmpty() || name.IsEmpty()) return GPathName();
    return GPathName(signingKeyFolder, GPathName(name));
}

void GpwCoreLayer::SetSigningKeyPassword(const GBuffer& password) {
    GWipeBuffer(signingKeyPassword);
    signingKeyPassword.Append(password.GetData(), password.GetLength());
}

GBuffer GpwCoreLayer::GetSigningKeyPassword() const {
    return signingKeyFolder.IsEmpty() ? GpwHostSigningSettings::GetPassword() : signingKeyPassword;
}

GTrustStore GpwCoreLayer::GetAuditTrailTrust() const {
    return auditTrailTrust.IsConfigured() ? auditTrailTrust : GpwHostSigningSettings::GetTrust();
}

namespace {

// The action-list layer's start also starts the PDF engine; when that does
// not start (the base library under it did not), the layer runs without it
// and its stop is not asked for.
bool& ActionListsStarted() {
    static bool started = false;
    return started;
}

bool StartActionLists() {
    try {
        return GmLib::Initialize();
    } catch (const GException&) {
        return false;
    }
}

}  // namespace

void GpwCoreLayer::Start() {
    std::lock_guard<std::mutex> held(StartLock());
    int32_t& count = StartCount();
    if (count++ > 0) return;
    GpwSharedEditingStart();
    ActionListsStarted() = StartActionLists();
    try {
        Layer().store(new GpwCoreLayer());
    } catch (...) {
        if (ActionListsStarted()) GmLib::Terminate();
        ActionListsStarted() = false;
        GpwSharedEditingStop();
        --count;
        throw;
    }
    GStringFileManager::RegisterStrings("enUS", "WinAnsiEncoding", kTexts, GetTextCount(), false);
}

void GpwCoreLayer::Stop() {
    std::lock_guard<std::mutex> held(StartLock());
    int32_t& count = StartCount();
    if (count <= 0 || --count > 0) return;
    delete Layer().exchange(nullptr);
    if (ActionListsStarted()) GmLib::Terminate();
    ActionListsStarted() = false;
    GpwSharedEditingStop();
}

int32_t GpwCoreLayer::GetStartCount() { return StartCount(); }

GpwCoreLayer* GpwCoreLayer::GetInstance() { return Layer().load(); }

int32_t GpwCoreLayer::GetTextCount() { return static_cast<int32_t>(std::size(kTexts)); }

void GpwCoreLayer::SetSystemRecord(const SystemRecord& record) {
    system = record;
    Notify(kSystemRecordChanged);
}

void GpwCoreLayer::SetOperatorRecord(const GpwOperatorRecord& record) {
    operatorRecord = record;
    GStringTable* neutral = GStringFileManager::GetLanguageTable(GString("Neutral"));
    GStringFileManager::SetString(neutral, GpwText::kOperatorName, record.userName, GEncoding::GetUTF8());
    GStringFileManager::SetString(neutral, GpwText::kOperatorCompany, record.department,
                                  GEncoding::GetUTF8());
    Notify(kOperatorRecordChanged);
}

GpwSessionRecord GpwSessionRecord::FromCoreLayer() {
    const GpwCoreLayer* layer = GpwCoreLayer::GetInstance();
    if (!layer) return GpwSessionRecord();
    return GpwSessionRecord(layer->GetOperatorRecord(), layer->GetSystemRecord());
}
