/*
 * Checks the host's signing settings, turns them into the engine's types and hands them to
 * GpwHostSigningSettings, which holds them for the process. SetSettings collects everything in a
 * local object and passes it on in one call at the end, so a refusal on the way changes nothing.
 */
#include "core/metadata/CertificationSettings.h"

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/filehandler/GQt.h"
#include "base/io/GEncoding.h"
#include "base/io/GPathName.h"
#include "base/pki/GTrustStore.h"
#include "base/pki/GX509Certificate.h"
#include "certification/workflow/GpwHostSigningSettings.h"
#include "core/runtime/logging/CoreDiagnostics.h"
#include "core/xml/TextEncodings.h"

namespace MXCore {

namespace {

GString engineText(const QByteArray& bytes) {
    return GString(bytes.constData(), GEncoding::GetUTF8(), false);
}

GBuffer bytesOf(const QByteArray& bytes) {
    return GBuffer(bytes.constData(), static_cast<int>(bytes.size()));
}

void refuse(const QString& reason) {
    _log_assert(QStringLiteral("Certification settings refused: ") + reason, QStringLiteral("SetSettings"));
}

}  // namespace

bool CertificationSettings::SetSettings(const Settings& settings) {
    // Starts out fresh, so a folder, certificate or pin absent from this call is not taken over
    // from an earlier one.
    GpwHostSigningSettings::Values values;
    for (qsizetype i = 0; i < settings.trustedCertificates.size(); ++i) {
        try {
            values.trust.AddAnchor(GX509Certificate(bytesOf(settings.trustedCertificates[i])));
        } catch (...) {
            // The number in the log counts from 1: a failure at i = 0 is reported as certificate
            // 1.
            refuse(QStringLiteral("trusted certificate %1 cannot be read").arg(i + 1) +
                   GQt::CurrentExceptionCause());
            return false;
        }
    }
    for (qsizetype i = 0; i < settings.pinnedCertificates.size(); ++i) {
        if (settings.pinnedCertificates[i].size() != 32) {
            refuse(QStringLiteral("pinned certificate %1 is not a SHA-256 digest").arg(i + 1));
            return false;
        }
        values.trust.AddPinnedFingerprint(bytesOf(settings.pinnedCertificates[i]));
    }
    if (!settings.signingKeyFolder.isEmpty())
        values.folder = GPathName(engineText(ToFileSystemName(settings.signingKeyFolder)));
    // Slot 0 is the workflow key, the one HasSigningKey asks for, and slot 1 the ticket key; the
    // order must match the readers of these slots.
    values.fileNames[0] = engineText(ToFileSystemName(settings.workflowKeyFileName));
    values.fileNames[1] = engineText(ToFileSystemName(settings.preflightTicketKeyFileName));
    values.password = bytesOf(settings.signingKeyPassword);
    GpwHostSigningSettings::Set(values);
    return true;
}

void CertificationSettings::ResetSettings() { GpwHostSigningSettings::Reset(); }

bool CertificationSettings::HasSigningKey() { return !GpwHostSigningSettings::GetKeyFile(0).IsEmpty(); }

}  // namespace MXCore
