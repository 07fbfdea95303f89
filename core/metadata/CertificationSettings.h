#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "core/runtime/VandrelExport.h"

namespace MXCore {

// The certification workflow's credentials for the whole process, from the
// host's protected configuration: the PKCS#12 key files that seal a
// certified job's audit trail, their password, and whom a signer may be.
// Nothing is built in; until a key is set, every certified save
// (KP2Metadata::finishWriting) fails and says so in the log. The settings
// may be given before or after the library's start-up and hold until
// replaced or reset; every call may run on any thread. The password is kept
// masked in memory, wiped when replaced, and never logged or handed back. A
// key file that group or others may read or write is refused when it is
// used.
class VANDREL_EXPORT CertificationSettings {
public:
    struct Settings {
        // The folder of the key files and their names in it.
        QString signingKeyFolder;
        QString workflowKeyFileName;
        QString preflightTicketKeyFileName;
        QByteArray signingKeyPassword;
        // PEM certificates a signer must chain to.
        QList<QByteArray> trustedCertificates;
        // SHA-256 digests (32 bytes) of the DER form of certificates
        // trusted as they are.
        QList<QByteArray> pinnedCertificates;
    };
    // False, with the reason in the log and the settings as they were, when
    // a trusted certificate cannot be read or a pin is not 32 bytes.
    static bool SetSettings(const Settings& settings);
    static void ResetSettings();
    // Whether a workflow key file is named in a folder.
    static bool HasSigningKey();
};

}  // namespace MXCore
