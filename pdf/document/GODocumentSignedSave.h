#pragma once

#include "base/core/GString.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GADocSaveParams;
class GODocSignParams;

// The save that signs a signature field of the document.
namespace GODocumentSignedSave {

// The last terminal signature field of the form whose full name is name;
// invalid when there is none.
GADict FindSignatureField(const GADoc& doc, const GString& name);

// Prepares the field named by sign for its signer, adds 2 to SigFlags,
// saves with params and fills in the ByteRange over the whole written file
// and the signature; message 745 afterwards. Any failure (no such field,
// a key file that cannot be read with its password, a signature or byte
// range that does not fit, a failed save or patch) is told to sign's logger,
// with message 746 once the signer was loaded; the prepared value goes
// again, the document is saved plainly with params, and the failure is
// rethrown. sign's password is cleared in every case.
void Save(const GADoc& doc, const GADocSaveParams& params, GODocSignParams& sign);

}  // namespace GODocumentSignedSave
