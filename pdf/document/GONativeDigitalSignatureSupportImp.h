#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>

#include "base/core/GSignal.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/native/GADocSignals.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"

class GODocumentSigner;
class GString;
struct GASignaturePlaceholder;

// Message ids of a document's signature fields (GADocDigSignatureMessage).
namespace GODigSignatureSignal {
// A new value is about to be prepared (value null).
constexpr int32_t kWillPrepare = 744;
// The field was signed (value: its V) / signing it failed (value null).
constexpr int32_t kSigned = 745;
constexpr int32_t kSigningFailed = 746;
// A field was created / removed (value null).
constexpr int32_t kFieldCreated = 747;
constexpr int32_t kFieldRemoved = GADocSignal::kDidRemoveSignatureField;
// An older value is about to be removed / was removed (value: the old V).
constexpr int32_t kWillRemoveValue = 749;
constexpr int32_t kValueRemoved = 750;
}  // namespace GODigSignatureSignal

// The document layer's own signature support: signature fields made and
// removed in the AcroForm, the placeholder value a signed save writes, and
// the patch that fills it in once the file is written.
class GONativeDigitalSignatureSupportImp : public GODigitalSignatureSupportImp {
public:
    // The field is one dictionary with its widget (invisible for an empty
    // rectangle), appended to Fields and to the page's Annots; SigFlags gets
    // bit 1; message 747. When the page does not exist nothing is made,
    // changed or sent.
    void AddSignatureField(const GADoc& doc, const GString& name, uint32_t pageIndex,
                           const std::array<int32_t, 4>& rect, const GAObject& appearance) override;
    // The last top-level field of that name, its widgets on every page, and
    // the AcroForm once Fields is empty; message 748. Nothing without such a
    // field.
    void RemoveSignatureField(const GADoc& doc, const GString& name) override;

    // Gives the field a new V: ByteRange and Contents placeholders (Contents
    // sized for the signer's signatures), Name, Type, SubFilter, Filter and M,
    // in that order. An older V goes first (749, 750), then 744. placeholder
    // learns the new value's identity.
    static void PrepareSignatureValue(const GADict& fieldDict, GODocumentSigner& signer,
                                      GASignaturePlaceholder& placeholder);

    // Fills in the placeholder of one signed save once its file is written:
    // made just before the save, it acts on the first did-save message of
    // its document and then disconnects. A failure is kept for the caller
    // (signals do not carry exceptions).
    class DigSigPatcher : public GReceiver<GADocDidSaveMessage> {
    public:
        // The three must outlive the patcher.
        DigSigPatcher(const GADoc& doc, const GASignaturePlaceholder& placeholder, GODocumentSigner& signer);
        ~DigSigPatcher() override;

        void Receive(int32_t id, const GADocDidSaveMessage& message) override;

        bool HasPatched() const { return patched; }
        // Rethrows what went wrong in the patch, if anything did.
        void RethrowFailure() const;

        // The ByteRange [0, O, O+L, size-(O+L)] over the whole written file
        // and the signature of those bytes, written at the placeholder's
        // offsets. 1130602 / 1130601 when the array or the signature does
        // not fit; 1130603 when the placeholder was not written.
        static void ApplySignature(const GADoc& doc, const GASignaturePlaceholder& placeholder,
                                   GODocumentSigner& signer);

    private:
        const GADoc& doc;
        const GASignaturePlaceholder& placeholder;
        GODocumentSigner& signer;
        bool patched = false;
        std::exception_ptr failure;
    };

    // Test seam: the Contents placeholder holds the signer's signature size
    // plus this many bytes (by default 64).
    static void SetPlaceholderMarginForTesting(int32_t margin);
};
