/*
 * Puts signature fields into a PDF's form, takes them out again, and carries a signature through a
 * save in two stages. PrepareSignatureValue gives the field a value with fixed-width placeholders
 * and resets the placeholder record. ApplySignature, run once the file is on disk, reads offsets
 * and lengths from that record and overwrites the placeholders in place, so the file keeps its
 * length. DigSigPatcher ties the second stage to the did-save message and so has to exist before
 * the save starts. Changes to a field are announced through GADocDigSignatureMessage.
 */
#include "pdf/document/GONativeDigitalSignatureSupportImp.h"

#include <atomic>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "base/core/GArray.h"
#include "base/core/GDateValue.h"
#include "base/core/GName.h"
#include "base/core/GRef.h"
#include "base/core/GString.h"
#include "base/io/GInStream.h"
#include "base/io/GInStreamConnector.h"
#include "base/io/GPartialInStream.h"
#include "pdf/document/GODocumentConstants.h"
#include "pdf/document/GODocumentSigner.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOPageTree.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/file/GAPDFFile.h"
#include "pdf/file/GASignaturePlaceholder.h"
#include "pdf/interactive/GOInteractiveFormManager.h"
#include "pdf/interactive/GOSignatureField.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAObjectUtils.h"
#include "pdf/objects/GAString.h"
#include "pdf/resources/GOObjectFactory.h"

namespace {

const GName kAcroForm("AcroForm");
const GName kFields("Fields");
const GName kAnnots("Annots");
const GName kT("T");
const GName kV("V");
const GName kType("Type");
const GName kSubtype("Subtype");
const GName kRect("Rect");
const GName kF("F");
const GName kP("P");
const GName kAP("AP");
const GName kParent("Parent");
const GName kByteRange("ByteRange");
const GName kContents("Contents");
const GName kName("Name");
const GName kSubFilter("SubFilter");
const GName kFilter("Filter");
const GName kM("M");

// 2^48 - 1: fifteen digits, more than any offset the patch writes.
constexpr double kRangePlaceholder = 281474976710655.0;
// The widget prints.
constexpr double kPrintFlag = 4;

// Shared by the whole process: a value stored by a test applies to each later
// PrepareSignatureValue until another one is stored.
std::atomic<int32_t> placeholderMargin{64};

GAName Name(const GADoc& doc, const char* text) { return GAName(doc, GBuffer(text), kGADirect); }

void Send(int32_t id, const GADict& field, const GAObject& value) {
    GASendDocMessage(id, GADocDigSignatureMessage{field.GetDoc(), field, value});
}

// The page of an index; invalid when the document has none there.
GADict FindPage(const GADoc& doc, uint32_t index) {
    const GAObject pages = doc.GetRoot().Get(GODocumentKey::kPages);
    if (!pages.IsValid() || pages.GetType() != kGADictType) return GADict();
    const GADict root(pages);
    return GOPageTree::FindPage(root, GOPageTree::LeafCount(root), index, nullptr);
}

bool IsDict(const GAObject& value) { return value.IsValid() && value.GetType() == kGADictType; }

// The text of a T entry equals name.
bool FieldHasName(const GADict& field, const GString& name) {
    const GAObject t = field.Get(kT);
    // A field without a string T matches no name, not even an empty one.
    if (!t.IsValid() || t.GetType() != kGAStringType) return false;
    GString text;
    GAString(t).GetText(text);
    return text == name;
}

// The annotation is the field's own widget or one of its kids.
bool IsWidgetOf(const GADict& annot, const GADict& field) {
    // A field merged with its widget is the annotation itself; a separate widget is recognised by
    // its direct Parent.
    if (GOPageTree::IsSameObject(annot, field)) return true;
    const GAObject parent = annot.Get(kParent);
    return IsDict(parent) && GOPageTree::IsSameObject(parent, field);
}

// Every page once, however the tree's Counts read.
std::vector<GADict> AllPages(const GADoc& doc) {
    std::vector<GADict> pages;
    const GAObject root = doc.GetRoot().Get(GODocumentKey::kPages);
    if (!IsDict(root)) return pages;
    // An explicit stack of nodes and depths takes the place of recursion. A node that TryEnter
    // turns down is skipped with everything below it, so Kids that loop back do not keep the walk
    // going.
    std::vector<std::pair<GADict, int32_t>> open{{GADict(root), 0}};
    GOPageTree::VisitedSet seen;
    while (!open.empty()) {
        // Copied, not bound by reference: pop_back destroys the stack entry while node and depth
        // are still needed.
        const auto [node, depth] = open.back();
        open.pop_back();
        if (!seen.TryEnter(node, depth)) continue;
        if (!GOPageTree::IsInnerNode(node)) {
            pages.push_back(node);
            continue;
        }
        const GAObject kids = node.Get(GODocumentKey::kKids);
        if (!kids.IsValid() || kids.GetType() != kGAArrayType) continue;
        const GAArray list(kids);
        // Last kid first onto the stack: pages come out in order.
        for (int32_t i = list.GetCount(); i-- > 0;) {
            const GAObject kid = list.Get(i);
            if (IsDict(kid)) open.emplace_back(GADict(kid), depth + 1);
        }
    }
    return pages;
}

// Writes bytes at offset of the file, all of them or an error.
void WriteAt(GAPDFFile& file, int64_t offset, const GBuffer& bytes) {
    file.SetPosition(offset);
    if (file.Write(bytes) != bytes.GetLength())
        throw GOSimpleException(GOExceptionCode::kSignaturePlaceholderLost);
}

// int64_t is long on some platforms and long long on others; the cast makes the constructor choice
// the same on both.
void AppendDecimal(GBuffer& out, int64_t value) { out += GBuffer(static_cast<long long>(value)); }

}  // namespace

void GONativeDigitalSignatureSupportImp::AddSignatureField(const GADoc& doc, const GString& name,
                                                           uint32_t pageIndex,
                                                           const std::array<int32_t, 4>& rect,
                                                           const GAObject& appearance) {
    GADoc target(doc);
    target.InvalidatePermissions();
    GADict page = FindPage(doc, pageIndex);
    // No page to put the widget on: nothing is made and nobody is told.
    if (!page.IsValid()) return;
    // A root field of the form (SigFlags gets bit 1), merged with its widget.
    const GRef<GOSignatureField> made =
        GOObjectFactory::GetInstance()->GetInteractiveFormManager(doc)->CreateSignatureField(name, nullptr);
    // From here the field's dictionary doubles as its widget annotation. The form and the page's
    // Annots then refer to one object, which is what the first test in IsWidgetOf recognises.
    GADict field = made->GetDict();
    field.Put(kType, Name(doc, "Annot"));
    field.Put(kSubtype, Name(doc, "Widget"));
    GAArray box(doc, kGADirect);
    for (const int32_t v : rect) box.Append(GANumber(doc, kGADirect, v));
    field.Put(kRect, box);
    field.Put(kF, GANumber(doc, kGADirect, kPrintFlag));
    field.Put(kP, page);
    // An invalid object and a PDF null both mean "no appearance", and AP is then left out
    // altogether.
    if (appearance.IsValid() && appearance.GetType() != kGANullType) field.Put(kAP, appearance);
    GAGetOrCreateArray(page, kAnnots, kGAIndirect).Append(field);
    // Sent last, so that receivers find the field complete and already listed on its page.
    Send(GODigSignatureSignal::kFieldCreated, field, GAObject());
}

void GONativeDigitalSignatureSupportImp::RemoveSignatureField(const GADoc& doc, const GString& name) {
    GADoc target(doc);
    target.InvalidatePermissions();
    GADict root = doc.GetRoot();
    const GAObject formValue = root.Get(kAcroForm);
    if (!IsDict(formValue)) return;
    const GADict form(formValue);
    const GAObject fieldsValue = form.Get(kFields);
    if (!fieldsValue.IsValid() || fieldsValue.GetType() != kGAArrayType) return;
    GAArray fields(fieldsValue);
    GADict field;
    int32_t at = -1;
    // Searched from the end, so the last of several equal names is taken: with names a, b, a,
    // removing "a" picks index 2.
    for (int32_t i = fields.GetCount(); i-- > 0;) {
        const GAObject entry = fields.Get(i);
        if (IsDict(entry) && FieldHasName(GADict(entry), name)) {
            field = GADict(entry);
            at = i;
            break;
        }
    }
    // The index serves only as a found flag; the removal below works with the dictionary.
    if (at < 0) return;
    // Widgets leave the pages before RemoveField runs, so IsWidgetOf compares Parent links that
    // the form manager has not touched yet.
    std::vector<GADict> pages = AllPages(doc);
    for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
        const GAObject annotsValue = page->Get(kAnnots);
        if (!annotsValue.IsValid() || annotsValue.GetType() != kGAArrayType) continue;
        GAArray annots(annotsValue);
        // Going backwards, a removal shifts only entries that were already checked.
        for (int32_t i = annots.GetCount(); i-- > 0;) {
            const GAObject annot = annots.Get(i);
            if (IsDict(annot) && IsWidgetOf(GADict(annot), field)) annots.Remove(i);
        }
        // This also drops an Annots array that was empty before, on whichever page it is found.
        if (annots.GetCount() == 0) page->Remove(kAnnots);
    }
    GOObjectFactory::GetInstance()->GetInteractiveFormManager(doc)->RemoveField(field);
    // Counted only after RemoveField has run. Removing AcroForm takes its other entries along, not
    // just Fields.
    if (fields.GetCount() == 0) root.Remove(kAcroForm);
    Send(GODigSignatureSignal::kFieldRemoved, field, GAObject());
}

void GONativeDigitalSignatureSupportImp::SetPlaceholderMarginForTesting(int32_t margin) {
    placeholderMargin.store(margin);
}

void GONativeDigitalSignatureSupportImp::PrepareSignatureValue(const GADict& fieldDict,
                                                               GODocumentSigner& signer,
                                                               GASignaturePlaceholder& placeholder) {
    GADict field(fieldDict);
    const GADoc doc = field.GetDoc();
    const GAObject old = field.Get(kV);
    // Only a dictionary counts as an older value and is announced. Anything else under V is
    // silently replaced by the Put further down. The handle in old lets the second message still
    // carry the value after it has left the field.
    if (IsDict(old)) {
        Send(GODigSignatureSignal::kWillRemoveValue, field, old);
        field.Remove(kV);
        Send(GODigSignatureSignal::kValueRemoved, field, old);
    }
    Send(GODigSignatureSignal::kWillPrepare, field, GAObject());
    const int64_t size = signer.GetSignatureSize() + placeholderMargin.load();
    // In hex each byte takes two digits, plus two angle brackets around them all, so the limit
    // keeps 2 * size + 2 within kMaxLength. It also makes the narrowing cast below lossless. A
    // signer size of 1000 with a margin of 64 gives 1064 bytes, or 2130 characters in the file.
    if (size <= 0 || size > GBuffer::kMaxLength / 2 - 2)
        throw GOSimpleException(GOExceptionCode::kSignatureTooLarge);
    // Indirect, because the record identifies this value by its object number at the end of the
    // method.
    GADict value(doc, kGAIndirect);
    GAArray range(doc, kGADirect);
    range.Append(GANumber(doc, kGADirect, 0));
    // Only the first number is final. The other three reserve width: written compactly, the array
    // takes 51 characters, and the real one has to fit into whatever length was recorded for it.
    for (int i = 0; i < 3; ++i) range.Append(GANumber(doc, kGADirect, kRangePlaceholder));
    value.Put(kByteRange, range);
    GBuffer zeros;
    zeros.SetLength(static_cast<int32_t>(size));
    for (int32_t i = 0; i < zeros.GetLength(); ++i) zeros.GetWritableData()[i] = 0;
    GAString contents(doc, zeros, kGADirect);
    // Hex gives every byte the same width whatever its value, so the real signature can later
    // replace the zeros without moving anything.
    contents.SetHex(true);
    value.Put(kContents, contents);
    value.Put(kName, GAString(doc, signer.GetIssuerName(), kGADirect));
    value.Put(kType, Name(doc, "Sig"));
    value.Put(kSubFilter, Name(doc, "adbe.pkcs7.detached"));
    value.Put(kFilter, Name(doc, "Adobe.PPKLite"));
    GBuffer now;
    GDateValue(true).ToPDFString(now);
    value.Put(kM, GAString(doc, now, kGADirect));
    field.Put(kV, value);
    // Starting from a fresh record keeps offsets and the written flag of an earlier save out of
    // this one.
    placeholder = GASignaturePlaceholder();
    // Lists the same keys in the same order as the Puts above; a key added there belongs here too.
    placeholder.order = {kByteRange, kContents, kName, kType, kSubFilter, kFilter, kM};
    placeholder.id = GAObjectID(static_cast<uint32_t>(value.GetObjectNumber()),
                                static_cast<uint16_t>(value.GetGenerationNumber()));
}

GONativeDigitalSignatureSupportImp::DigSigPatcher::DigSigPatcher(const GADoc& doc,
                                                                 const GASignaturePlaceholder& placeholder,
                                                                 GODocumentSigner& signer)
    : doc(doc), placeholder(placeholder), signer(signer) {
    Connect(GADocSignal::kDidSave);
}

// Disconnected here, not by the base: another thread's save may send while
// the patcher goes, and must not reach a half-destroyed one.
GONativeDigitalSignatureSupportImp::DigSigPatcher::~DigSigPatcher() {
    try {
        Disconnect(GADocSignal::kDidSave);
    } catch (...) {
        // A destructor throws nothing; the base's disconnects what is left.
    }
}

void GONativeDigitalSignatureSupportImp::DigSigPatcher::Receive(int32_t, const GADocDidSaveMessage& message) {
    // Messages of other documents, or with a nonzero value, are passed over and the patcher stays
    // connected for a later one.
    if (!message.doc.IsSame(doc) || message.value != 0) return;
    // Done before the patch, so a further save cannot start it again, whether this attempt
    // succeeds or fails.
    Disconnect(GADocSignal::kDidSave);
    try {
        ApplySignature(doc, placeholder, signer);
        // Reached only when ApplySignature returned normally, so patched and failure are never
        // both set.
        patched = true;
    } catch (...) {
        failure = std::current_exception();
    }
}

void GONativeDigitalSignatureSupportImp::DigSigPatcher::RethrowFailure() const {
    // Returning quietly does not prove that the file was signed: without a matching did-save
    // message there is no failure either. HasPatched tells the two apart.
    if (failure) std::rethrow_exception(failure);
}

// The order of steps matters. ByteRange lies inside the signed bytes, so its real text must be in
// the file before the signer reads them; Contents lies outside them and can be filled in last.
void GONativeDigitalSignatureSupportImp::DigSigPatcher::ApplySignature(
    const GADoc& doc, const GASignaturePlaceholder& placeholder, GODocumentSigner& signer) {
    GAPDFFile* file = doc.GetFile();
    if (!placeholder.written || !file) throw GOSimpleException(GOExceptionCode::kSignaturePlaceholderLost);
    const int64_t size = file->GetSize();
    const int64_t o = placeholder.contentsOffset;
    const int64_t l = placeholder.contentsLength;
    // The length is compared with size - o instead of adding o + l, which could overflow for a bad
    // record. Two characters are the least a hex string needs, for its brackets.
    if (o <= 0 || l < 2 || l > size - o || placeholder.byteRangeOffset <= 0 ||
        placeholder.byteRangeLength > size - placeholder.byteRangeOffset)
        throw GOSimpleException(GOExceptionCode::kSignaturePlaceholderLost);
    // Two offset and length pairs covering everything except the Contents string, brackets
    // included. With size 10000, o 2000 and l 2130 they are 0, 2000, 4130 and 5870.
    const int64_t ranges[4] = {0, o, o + l, size - (o + l)};
    GBuffer text("[");
    for (int i = 0; i < 4; ++i) {
        if (i > 0) text += " ";
        AppendDecimal(text, ranges[i]);
    }
    text += "]";
    // Checked before writing, since longer text would run over whatever follows the array. Shorter
    // text is padded behind the bracket: "[0 2000 4130 5870]" has 18 characters, so a slot of 51
    // gets 33 spaces, and the offsets just computed stay true.
    if (text.GetLength() > placeholder.byteRangeLength)
        throw GOSimpleException(GOExceptionCode::kByteRangeTooLarge);
    while (text.GetLength() < placeholder.byteRangeLength) text += " ";
    WriteAt(*file, placeholder.byteRangeOffset, text);
    // The signed bytes hold the real ByteRange.
    std::vector<std::unique_ptr<GInStream>> parts;
    // Each part reads through its own stream, opened after the ByteRange write; the connector
    // presents both to the signer as one run of bytes.
    parts.push_back(std::make_unique<GPartialInStream>(file->OpenInStream(0), ranges[0], ranges[1]));
    parts.push_back(std::make_unique<GPartialInStream>(file->OpenInStream(0), ranges[2], ranges[3]));
    GInStreamConnector data(parts);
    const GBuffer der = signer.Sign(data);
    // Widened to 64 bits before doubling. With l at 2130, a signature of up to 1064 bytes fits.
    if (2 * static_cast<int64_t>(der.GetLength()) + 2 > l)
        throw GOSimpleException(GOExceptionCode::kSignatureTooLarge);
    static const char kDigits[] = "0123456789abcdef";
    // Only the opening bracket is written. The hex ends at least one character before the slot
    // does, so the placeholder's own closing bracket survives.
    GBuffer hex("<");
    // Unsigned, so that bytes from 0x80 up give table indexes of 0 to 15: 0xA7 becomes "a7".
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.GetData());
    for (int32_t i = 0; i < der.GetLength(); ++i) {
        const char pair[2] = {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15]};
        hex.Append(pair, 2);
    }
    // The zeros after it stay: DER readers stop at the signature's end.
    WriteAt(*file, o, hex);
}
