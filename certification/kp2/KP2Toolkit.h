#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "certification/kp2/KP2AltText.h"

namespace KP2 {

class CertificateClass;
class CertificateClassRegistry;

// The process-wide side of the version-2 data: the counted start of the XMP
// toolkit with the certificate-class registry, the two namespaces, and the
// identity texts every new session records. Started, stopped and set on one
// thread, before and after the work on documents; only read meanwhile.
class Toolkit {
public:
    // The first start starts the XMP toolkit (SimpleException 0 when it does
    // not) and makes a new registry; later ones only count.
    static void Initialize();
    // The last stop ends the registry, empties the application identity,
    // sets the default language back to "x-default" and stops the toolkit.
    static void Terminate();
    static int32_t GetStartCount();

    static const std::string& GetToolkitId();
    static const std::string& GetToolkitVersion();
    // "x-default" and "en-US", both the toolkit's name.
    static const AltText& GetToolkitDescription();

    static const std::string& GetApplicationId();
    static void SetApplicationId(const std::string& id);
    static const std::string& GetApplicationVersion();
    static void SetApplicationVersion(const std::string& version);
    static AltText& GetApplicationDescription();

    static const std::string& GetDefaultLanguage();
    static void SetDefaultLanguage(const std::string& language);

    // Replaces a class of the same id; SimpleException 0 before the start.
    static void RegisterCertificateClass(std::unique_ptr<CertificateClass> certificateClass);
    static CertificateClassRegistry& GetCertificateClassRegistry();

    // Registers the version-2 and the GWG namespaces, in that order.
    static void RegisterNamespaces();
    static const std::string& GetNamespace();
    // The prefix the toolkit keeps for it, with its colon ("KP2:").
    static const std::string& GetPrefix();
    static const std::string& GetGWGNamespace();
    static const std::string& GetGWGPrefix();
};

// One counted start of the toolkit for the scope's life.
class ToolkitScope {
public:
    ToolkitScope() { Toolkit::Initialize(); }
    ~ToolkitScope() { Toolkit::Terminate(); }
    ToolkitScope(const ToolkitScope&) = delete;
    ToolkitScope& operator=(const ToolkitScope&) = delete;
};

}  // namespace KP2
