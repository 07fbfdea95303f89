#pragma once

#include <QString>
#include <span>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// The built-in definition documents: the XML of one new, unconfigured flow
// header, element or connection, compiled into the library as Qt resources
// and registered while the library is loaded. Hosts open them by their
// resource paths; the flow copies the header's into every new flow.
class VANDREL_EXPORT FlowDefinitions {
public:
    enum class Role { Header, Element, Connection, Injected };

    struct Definition {
        const char* path;  // the resource path, ":/..."
        Role role;
        // The element or connection kind; for an injected document the
        // element kind it belongs to; empty for the header.
        const char* kind;
    };

    static constexpr const char* HeaderPath = ":/xml/xml_FlowHeaderDefaults.xml";

    // Every definition, the header first.
    static std::span<const Definition> all();
    // The resource path of the definition of that role and kind (compared
    // with case), or empty when the library has none.
    static QString pathOf(Role role, const QString& kind);
};

}  // namespace MXCore
