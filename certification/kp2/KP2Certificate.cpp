#include "certification/kp2/KP2Certificate.h"

#include <vector>

#include "certification/kp2/KP2ErrorCodes.h"
#include "certification/kp2/KP2Exception.h"
#include "certification/kp2/KP2ProofOfPreflight.h"
#include "certification/kp2/KP2Properties.h"
#include "certification/kp2/KP2Root.h"
#include "certification/kp2/KP2Session.h"
#include "certification/kp2/KP2Time.h"
#include "certification/kp2/KP2Toolkit.h"

namespace KP2 {

Certificate::~Certificate() = default;

GenericCertificate::GenericCertificate() : zones{"/All"}, time(CurrentTime()) {}

GenericCertificate::GenericCertificate(const GenericCertificate& other)
    : Certificate(),
      classId(other.classId),
      session(nullptr),
      touched(false),
      classVersion(other.classVersion),
      typeId(other.typeId),
      typeVersion(other.typeVersion),
      typeDesc(other.typeDesc),
      implId(other.implId),
      implVersion(other.implVersion),
      implDesc(other.implDesc),
      statementDesc(other.statementDesc),
      state(other.state),
      stateDesc(other.stateDesc),
      zones(other.zones),
      data(other.data),
      dataDesc(other.dataDesc),
      fingerprint(other.fingerprint),
      time(CurrentTime()) {}

std::unique_ptr<Certificate> GenericCertificate::Clone() const {
    return std::make_unique<GenericCertificate>(*this);
}

void GenericCertificate::SetState(int32_t value) {
    state = value;
    touched = false;
}

bool GenericCertificate::Touch(const std::set<std::string>& given) {
    if (touched) return false;
    touched = ZonesOverlap(zones, given);
    return touched;
}

bool ZonesOverlap(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return true;
    return a.compare(0, b.size(), b) == 0 || b.compare(0, a.size(), a) == 0;
}

bool ZonesOverlap(const std::set<std::string>& a, const std::set<std::string>& b) {
    if (a.empty() || b.empty()) return false;
    // In byte order a path comes before every path it begins, and each path
    // between the two begins with it too. One walk over both sets keeps the
    // chain of paths that begin the current one: a pair from the two sets
    // in that chain overlaps. Linear in the paths' length.
    struct Link {
        const std::string* path;
        bool fromA;
    };
    std::vector<Link> chain;
    int32_t inChain[2] = {0, 0};
    auto ia = a.begin();
    auto ib = b.begin();
    while (ia != a.end() || ib != b.end()) {
        const bool takeA = ib == b.end() || (ia != a.end() && *ia <= *ib);
        const std::string& path = takeA ? *ia : *ib;
        if (takeA) {
            ++ia;
        } else {
            ++ib;
        }
        while (!chain.empty() && path.compare(0, chain.back().path->size(), *chain.back().path) != 0) {
            --inChain[chain.back().fromA ? 0 : 1];
            chain.pop_back();
        }
        if (inChain[takeA ? 1 : 0] > 0) return true;
        chain.push_back({&path, takeA});
        ++inChain[takeA ? 0 : 1];
    }
    return false;
}

CertificateClass::~CertificateClass() = default;

const std::string& GenericCertificateClass::GetClassId() const {
    static const std::string id;
    return id;
}

std::unique_ptr<Certificate> GenericCertificateClass::NewCertificate() const {
    return std::make_unique<GenericCertificate>();
}

void GenericCertificateClass::Validate(const Certificate& certificate) const {
    const char* missing = nullptr;
    if (certificate.GetTypeId().empty()) {
        missing = "type_id";
    } else if (certificate.GetTypeVersion().empty()) {
        missing = "type_version";
    } else if (certificate.GetTypeDesc().IsEmpty()) {
        missing = "type_desc";
    } else if (certificate.GetImplId().empty()) {
        missing = "impl_id";
    } else if (certificate.GetImplVersion().empty()) {
        missing = "impl_version";
    } else if (certificate.GetSession() == nullptr) {
        missing = "session_id_ref";
    } else if (certificate.GetStatementDesc().IsEmpty()) {
        missing = "statement_desc";
    }
    if (missing) throw PropertyException(Code::kPropertyMissing, missing);
}

void GenericCertificateClass::ReadXMP(Root& container, const std::string& itemPath,
                                      Certificate& certificate) const {
    const XMPSource xmp = container.GetSource();
    std::string text;
    if (auto* generic = dynamic_cast<GenericCertificate*>(&certificate)) {
        GetTextField(xmp, itemPath, "class_id", false, text);
        generic->SetClassId(text);
    }
    // Absent: the first version (assigned by count, which GCC 12 does not
    // misread as an overlapping copy at -O3).
    if (!GetTextField(xmp, itemPath, "class_version", false, text)) text.assign(1, '1');
    certificate.SetClassVersion(text);
    GetTextField(xmp, itemPath, "type_id", true, text);
    certificate.SetTypeId(text);
    GetTextField(xmp, itemPath, "type_version", true, text);
    certificate.SetTypeVersion(text);
    GetAltTextField(xmp, itemPath, "type_desc", true, certificate.GetTypeDesc());
    GetTextField(xmp, itemPath, "impl_id", true, text);
    certificate.SetImplId(text);
    GetTextField(xmp, itemPath, "impl_version", true, text);
    certificate.SetImplVersion(text);
    GetAltTextField(xmp, itemPath, "impl_desc", false, certificate.GetImplDesc());
    int64_t sessionId = 0;
    GetIntField(xmp, itemPath, "session_id_ref", true, sessionId);
    Session* session = container.FindSession(sessionId);
    if (session == nullptr) throw PropertyException(Code::kBadSessionIdRef, itemPath);
    certificate.SetSession(session);
    GetAltTextField(xmp, itemPath, "statement_desc", true, certificate.GetStatementDesc());
    GetTextField(xmp, itemPath, "state", true, text);
    certificate.SetState(TextToState(text));
    GetAltTextField(xmp, itemPath, "state_desc", false, certificate.GetStateDesc());
    certificate.GetZones().clear();
    const std::string zonesPath = FieldPath(itemPath, "zones");
    const int32_t zoneCount = CountArrayItems(xmp, zonesPath, kOptArray, kCheckForm);
    for (int32_t i = 1; i <= zoneCount; ++i) {
        std::string zone;
        xmp.GetArrayItem(Toolkit::GetNamespace(), zonesPath, i, &zone);
        certificate.GetZones().insert(zone);
    }
    const std::string dataPath = FieldPath(itemPath, "data");
    const int32_t dataCount = CountArrayItems(xmp, dataPath, kOptArray, kCheckForm);
    for (int32_t i = 1; i <= dataCount; ++i) {
        std::string tag;
        DataValue value;
        if (ReadDataItem(xmp, ItemPath(dataPath, i), &container, tag, value))
            certificate.GetData().emplace(tag, value);
    }
    GetAltTextField(xmp, itemPath, "data_desc", false, certificate.GetDataDesc());
    GetTextField(xmp, itemPath, "fingerprint", false, text);
    certificate.SetFingerprint(text);
    std::tm time = ZeroTime();
    GetDateField(xmp, itemPath, "time", false, time);
    certificate.SetTime(time);
}

void GenericCertificateClass::WriteXMP(const Certificate& certificate, Root& container,
                                       const std::string& itemPath) const {
    GXmpMeta& xmp = container.GetXMP();
    SetTextField(xmp, itemPath, "class_id", certificate.GetClassId(), false);
    if (certificate.GetClassVersion() != "1")
        SetTextField(xmp, itemPath, "class_version", certificate.GetClassVersion(), true);
    SetTextField(xmp, itemPath, "type_id", certificate.GetTypeId(), true);
    SetTextField(xmp, itemPath, "type_version", certificate.GetTypeVersion(), true);
    SetAltTextField(xmp, itemPath, "type_desc", certificate.GetTypeDesc(), true);
    SetTextField(xmp, itemPath, "impl_id", certificate.GetImplId(), true);
    SetTextField(xmp, itemPath, "impl_version", certificate.GetImplVersion(), true);
    SetAltTextField(xmp, itemPath, "impl_desc", certificate.GetImplDesc(), false);
    const Session* session = certificate.GetSession();
    SetIntField(xmp, itemPath, "session_id_ref", session ? static_cast<int32_t>(session->GetId()) : -1);
    SetAltTextField(xmp, itemPath, "statement_desc", certificate.GetStatementDesc(), true);
    SetTextField(xmp, itemPath, "state", StateToText(certificate.GetState()), true);
    SetAltTextField(xmp, itemPath, "state_desc", certificate.GetStateDesc(), false);
    const std::string& ns = Toolkit::GetNamespace();
    if (!certificate.GetZones().empty()) {
        const std::string zonesPath = FieldPath(itemPath, "zones");
        for (const std::string& zone : certificate.GetZones())
            xmp.AppendArrayItem(ns, zonesPath, kOptArray, zone, 0);
    }
    if (!certificate.GetData().empty()) {
        const std::string dataPath = FieldPath(itemPath, "data");
        for (const auto& entry : certificate.GetData()) {
            xmp.AppendArrayItem(ns, dataPath, kOptArray, std::string(), 0);
            const std::string last = ItemPath(dataPath, kGXmpLastItem);
            xmp.SetProperty(ns, last, std::string(), kOptStruct);
            WriteDataItem(xmp, last, &container, entry.first, entry.second);
        }
    }
    SetAltTextField(xmp, itemPath, "data_desc", certificate.GetDataDesc(), false);
    SetTextField(xmp, itemPath, "fingerprint", certificate.GetFingerprint(), false);
    SetDateField(xmp, itemPath, "time", certificate.GetTime(), false);
}

CertificateClassRegistry::CertificateClassRegistry() {
    Register(std::make_unique<GenericCertificateClass>());
    Register(std::make_unique<PreflightCertificateClass>());
}

void CertificateClassRegistry::Register(std::unique_ptr<CertificateClass> certificateClass) {
    if (!certificateClass) return;
    const std::string id = certificateClass->GetClassId();
    classes[id] = std::move(certificateClass);
}

bool CertificateClassRegistry::Contains(const std::string& classId) const {
    return classes.count(classId) != 0;
}

const CertificateClass& CertificateClassRegistry::Find(const std::string& classId) const {
    auto found = classes.find(classId);
    if (found != classes.end()) return *found->second;
    found = classes.find(std::string());
    if (found != classes.end()) return *found->second;
    return fallback;
}

void CertificateClassRegistry::Clear() { classes.clear(); }

}  // namespace KP2
