#include "pdf/document/GODocumentSignedSave.h"

#include <memory>
#include <utility>
#include <vector>

#include "base/core/GException.h"
#include "base/core/GName.h"
#include "base/io/GLocalizedString.h"
#include "pdf/document/GODocumentSigner.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GONativeDigitalSignatureSupportImp.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/file/GADocSaveParams.h"
#include "pdf/file/GASignaturePlaceholder.h"
#include "pdf/interactive/GODocSignParams.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAString.h"

namespace {

const GName kAcroForm("AcroForm");
const GName kFields("Fields");
const GName kKids("Kids");
const GName kSigFlags("SigFlags");
const GName kFT("FT");
const GName kT("T");
const GName kV("V");

bool IsDict(const GAObject& value) { return value.IsValid() && value.GetType() == kGADictType; }

bool IsSignatureType(const GAObject& ft) {
    return ft.IsValid() && ft.GetType() == kGANameType && GAName(ft).GetBytes() == GBuffer("Sig");
}

// The form as it was, so that a failed signing can put it back.
struct FormState {
    bool hadFlags = false;
    int32_t sigFlags = 0;
    GAObject value;
};

void Send(int32_t id, const GADoc& doc, const GADict& field, const GAObject& value) {
    GASendDocMessage(id, GADocDigSignatureMessage{doc, field, value});
}

int32_t ReadFlags(const GAObject& flags) {
    return flags.IsValid() && flags.GetType() == kGANumberType ? GANumber(flags).GetInt() : 0;
}

// Overwrites the password however the save ends.
struct PasswordGuard {
    GODocSignParams& sign;
    ~PasswordGuard() { sign.ClearPassword(); }
};

}  // namespace

namespace GODocumentSignedSave {

GADict FindSignatureField(const GADoc& doc, const GString& name) {
    const GAObject form = doc.GetRoot().Get(kAcroForm);
    if (!IsDict(form)) return GADict();
    const GAObject fields = GADict(form).Get(kFields);
    if (!fields.IsValid() || fields.GetType() != kGAArrayType) return GADict();
    struct Node {
        GADict dict;
        GString parentName;
        bool parentNamed;
        bool signature;
        int32_t depth;
    };
    std::vector<Node> open;
    const GAArray roots(fields);
    for (int32_t i = roots.GetCount(); i-- > 0;) {
        const GAObject entry = roots.Get(i);
        if (IsDict(entry)) open.push_back(Node{GADict(entry), GString(), false, false, 0});
    }
    GOPageTree::VisitedSet seen;
    GADict found;
    while (!open.empty()) {
        Node node = std::move(open.back());
        open.pop_back();
        if (!seen.TryEnter(node.dict, node.depth)) continue;
        const GAObject ft = node.dict.Get(kFT);
        const bool signature = ft.IsValid() ? IsSignatureType(ft) : node.signature;
        GString fullName = node.parentName;
        bool named = node.parentNamed;
        const GAObject t = node.dict.Get(kT);
        if (t.IsValid() && t.GetType() == kGAStringType) {
            GString partial;
            GAString(t).GetText(partial);
            if (named) fullName += GString(".");
            fullName += partial;
            named = true;
            // Fields are met in tree order: the last match wins.
            if (signature && fullName == name) found = node.dict;
        }
        const GAObject kids = node.dict.Get(kKids);
        if (!kids.IsValid() || kids.GetType() != kGAArrayType) continue;
        const GAArray list(kids);
        for (int32_t i = list.GetCount(); i-- > 0;) {
            const GAObject kid = list.Get(i);
            if (IsDict(kid)) open.push_back(Node{GADict(kid), fullName, named, signature, node.depth + 1});
        }
    }
    return found;
}

void Save(const GADoc& doc, const GADocSaveParams& params, GODocSignParams& sign) {
    PasswordGuard guard{sign};
    GADoc target(doc);
    GADict field;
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
        const std::unique_ptr<GODocumentSigner> signer =
            GODocumentSigner::Load(sign.GetKeyFile(), sign.GetKeyPassword());
        sign.ClearPassword();
        signerLoaded = true;
        GADict root = doc.GetRoot();
        GADict form = GAGetOrCreateDict(root, kAcroForm, kGAIndirect);
        before.hadFlags = form.Has(kSigFlags);
        before.sigFlags = ReadFlags(form.Get(kSigFlags));
        before.value = field.Get(kV);
        prepared = true;
        const auto placeholder = std::make_shared<GASignaturePlaceholder>();
        GONativeDigitalSignatureSupportImp::PrepareSignatureValue(field, *signer, *placeholder);
        form.Put(kSigFlags, GANumber(doc, kGADirect, before.sigFlags | 2));
        GADocSaveParams signedParams(params);
        signedParams.SetSignaturePlaceholder(placeholder);
        GONativeDigitalSignatureSupportImp::DigSigPatcher patcher(doc, *placeholder, *signer);
        saved = true;
        target.Save(signedParams);
        // The document reads the file it wrote: the field as it is there.
        field = FindSignatureField(doc, sign.GetFieldName());
        patcher.RethrowFailure();
        if (!patcher.HasPatched()) throw GOSimpleException(GOExceptionCode::kSignaturePlaceholderLost);
    } catch (const GException& e) {
        sign.ReportError(e.GetFullMessageText());
        if (saved) field = FindSignatureField(doc, sign.GetFieldName());
        if (signerLoaded && field.IsValid())
            Send(GODigSignatureSignal::kSigningFailed, doc, field, GAObject());
        if (prepared && field.IsValid()) {
            // The plain save keeps no unfilled placeholder.
            if (before.value.IsValid() && !saved)
                field.Put(kV, before.value);
            else
                field.Remove(kV);
            GADict root = doc.GetRoot();
            GADict form = GAGetOrCreateDict(root, kAcroForm, kGAIndirect);
            if (before.hadFlags)
                form.Put(kSigFlags, GANumber(doc, kGADirect, before.sigFlags));
            else
                form.Remove(kSigFlags);
        }
        target.Save(params);
        throw;
    }
    Send(GODigSignatureSignal::kSigned, doc, field, field.IsValid() ? field.Get(kV) : GAObject());
}

}  // namespace GODocumentSignedSave
