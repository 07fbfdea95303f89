/*
 * Signs a field by saving the document with a placeholder in that field and having a patcher fill
 * it in during the save. Save finds the field, loads the signer, notes the form's earlier state,
 * prepares the value and writes the file, then asks the patcher how it went. A failure at any of
 * these steps leads to one handler, which undoes the form changes as far as they got, saves
 * without a signature and rethrows. FindSignatureField is called again after the write, because
 * the field must then be read from the document as saved.
 */
#include "pdf/document/GODocumentSignedSave.h"

#include <memory>
#include <utility>

#include "base/core/GArray.h"
#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "base/io/GLocalizedString.h"
#include "base/pki/GCryptErrorCodes.h"
#include "base/platform/PItemStatus.h"
#include "pdf/document/GODocumentSigner.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GONativeDigitalSignatureSupportImp.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GASignaturePlaceholder.h"
#include "pdf/interactive/GODocSignParams.h"
#include "pdf/interactive/GOInteractiveFormField.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kV("V");

// The form as it was, so that a failed signing can put it back.
struct FormState {
    // SigFlags before the signing bit was added; the failure path writes this value back.
    int32_t sigFlags = 0;
    GAObject value;
};

void Send(int32_t id, const GADoc& doc, const GADict& field, const GAObject& value) {
    GASendDocMessage(id, GADocDigSignatureMessage{doc, field, value});
}

// Overwrites the password however the save ends.
struct PasswordGuard {
    GODocSignParams& sign;
    ~PasswordGuard() { sign.ClearPassword(); }
};

// A key file that group or others may read or write is refused.
void CheckPrivateKeyFile(const GPathName& path) {
    const GBuffer native = path.GetNativeBytes();
    const PItemStatus status = PItemStatus::Of(native.GetCString(), true);
    if (!status.Exists()) return;  // the loader names a missing file
    // 066 covers the read and write bits of group and others: 0600 gives 0 and passes, while 0640
    // leaves 040 and is refused.
    if ((status.permissions & 066) != 0)
        throw GCustomException(GCryptErrorCode::kKeyFileOpen,
                               GString("the key file may be read or written by other users"));
}

}  // namespace

namespace GODocumentSignedSave {

GADict FindSignatureField(const GADoc& doc, const GString& name) {
    GArray<GRef<GOInteractiveFormField>> fields;
    GOObjectFactory::GetInstance()->GetInteractiveFormManager(doc)->FindFields(
        GBuffer("Sig"), GOInteractiveFormManager::kTerminalFields, fields);
    // The last of that name wins.
    for (int32_t i = fields.GetCount(); i-- > 0;)
        if (fields[i]->GetFullName() == name) return fields[i]->GetDict();
    return GADict();
}

void Save(const GADoc& doc, const GADocSaveParams& params, GODocSignParams& sign) {
    // Declared before the try block, so it clears the password on the normal return as well as on
    // the rethrow.
    PasswordGuard guard{sign};
    GADoc target(doc);
    GADict field;
    // These three flags tell the handler how far the work got: whether a failure message is due,
    // whether the form has to be put back, and whether the field must be looked up again.
    bool signerLoaded = false;
    bool prepared = false;
    bool saved = false;
    FormState before;
    try {
        field = FindSignatureField(doc, sign.GetFieldName());
        if (!field.IsValid()) {
            GLocalizedString text(GOExceptionCode::kSignatureNotFound);
            text.AddStringArgument(sign.GetFieldName());
            throw GCustomException(GOExceptionCode::kSignatureNotFound, text.GetText());
        }
        // Checked before the loader opens the file, so a refused key file is never read.
        if (sign.IsKeyFileMustBePrivate()) CheckPrivateKeyFile(sign.GetKeyFile());
        const std::unique_ptr<GODocumentSigner> signer =
            GODocumentSigner::Load(sign.GetKeyFile(), sign.GetKeyPassword());
        // The signer is built by now, so the password goes before the long part of the work
        // starts.
        sign.ClearPassword();
        signerLoaded = true;
        // Both values are taken before anything is changed; prepared is raised only once they are
        // complete, so the handler never restores from a half-filled state.
        before.sigFlags = GOGetSigFlags(doc);
        before.value = field.Get(kV);
        prepared = true;
        const auto placeholder = std::make_shared<GASignaturePlaceholder>();
        GONativeDigitalSignatureSupportImp::PrepareSignatureValue(field, *signer, *placeholder);
        // Adds the bit and keeps the others: 1 becomes 3, and 3 stays 3.
        GOSetSigFlags(doc, before.sigFlags | 2);
        // A copy carries the placeholder, so the caller's params stay free of it for the plain
        // save in the handler.
        GADocSaveParams signedParams(params);
        signedParams.SetSignaturePlaceholder(placeholder);
        GONativeDigitalSignatureSupportImp::DigSigPatcher patcher(doc, *placeholder, *signer);
        // Raised before the call, since a save that throws may already have got far enough to make
        // the old field handle outdated.
        saved = true;
        target.Save(signedParams);
        // The document reads the file it wrote: the field as it is there.
        field = FindSignatureField(doc, sign.GetFieldName());
        // A failure inside the patcher surfaces here, ahead of the more general check that nothing
        // was patched.
        patcher.RethrowFailure();
        if (!patcher.HasPatched()) throw GOSimpleException(GOExceptionCode::kSignaturePlaceholderLost);
    } catch (const GException& e) {
        sign.ReportError(e.GetFullMessageText());
        if (saved) field = FindSignatureField(doc, sign.GetFieldName());
        if (signerLoaded && field.IsValid())
            Send(GODigSignatureSignal::kSigningFailed, doc, field, GAObject());
        // An earlier value returns only if the signed save had not begun; otherwise V is removed.
        if (prepared && field.IsValid()) {
            // The plain save keeps no unfilled placeholder.
            if (before.value.IsValid() && !saved)
                field.Put(kV, before.value);
            else
                field.Remove(kV);
            GOSetSigFlags(doc, before.sigFlags);
        }
        // Runs before the rethrow, so the caller gets the failure with the document already saved
        // plainly.
        target.Save(params);
        throw;
    }
    Send(GODigSignatureSignal::kSigned, doc, field, field.IsValid() ? field.Get(kV) : GAObject());
}

}  // namespace GODocumentSignedSave
