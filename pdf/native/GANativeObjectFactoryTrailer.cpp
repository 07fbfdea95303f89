/*
 * Answers questions about a document's trailer, its linearization dictionary and its revisions.
 * Trailer entries are fetched by name and passed through Resolve. Revisions are numbered from 0,
 * oldest first, and index the table's list of revision ends, so the last index is the newest
 * revision.
 */
#include <memory>

#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GANativeXRefParser.h"
#include "pdf/file/GAXRef.h"
#include "pdf/file/GAXRefOriginal.h"
#include "pdf/native/GADocNativeImp.h"
#include "pdf/native/GANativeObjectFactory.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANull.h"

namespace {

// The index picks the name: 0 is Encrypt, 1 is ID, 2 is Info. It is not range checked.
const GName& Key(int which) {
    static const GName keys[] = {GName("Encrypt"), GName("ID"), GName("Info")};
    return keys[which];
}

bool IsDict(const GAObject& value) { return value.IsValid() && value.GetType() == kGADictType; }

}  // namespace

GADict GANativeObjectFactory::GetEncryptDict() {
    // This also covers an invalid trailer, so Get below runs only on a valid one.
    if (!IsEncrypted()) return GADict();
    return GADict(Resolve(trailer.Get(Key(0))));
}

GADict GANativeObjectFactory::GetCatalog() { return owner->GetRoot(); }

GAObject GANativeObjectFactory::GetInfo() {
    const GAObject info = trailer.IsValid() ? Resolve(trailer.Get(Key(2))) : GAObject();
    // A missing Info, or one that is not a dictionary, becomes a null object, so callers see a
    // dictionary or null.
    return IsDict(info) ? info : GAObject(GANull());
}

bool GANativeObjectFactory::IsEncrypted() const { return trailer.IsValid() && trailer.Has(Key(0)); }

GAObject GANativeObjectFactory::GetFileID() {
    // Without a trailer the result is an invalid object, not the null object GetInfo gives, and
    // the type of ID is left to the caller.
    return trailer.IsValid() ? Resolve(trailer.Get(Key(1))) : GAObject();
}

GAObject GANativeObjectFactory::GetLinearizationDict() {
    static const GName keys[] = {GName("Linearized"), GName("L"), GName("H"), GName("O"),
                                 GName("E"),          GName("N"), GName("T")};
    const GAObjectID first = table->GetFirstObject();
    if (first.GetNumber() == 0) return GANull();
    const GAObject object = GetObject(first);
    if (!IsDict(object)) return GANull();
    const GADict dict(object);
    // All seven keys must be present, though their values are not looked at: a dictionary with
    // Linearized but no T gives null.
    for (const GName& key : keys)
        if (!dict.Has(key)) return GANull();
    return object;
}

void GANativeObjectFactory::GetRevisionEnds(GArray<int64_t>& out) const {
    out.SetSize(0);
    const GArray<int64_t>& ends = table->GetRevisionEnds();
    for (int32_t i = 0; i < ends.GetCount(); ++i) out.Append(ends[i]);
}

GAXRef* GANativeObjectFactory::GetRevisionXRef(int32_t revision) {
    const int32_t count = table->GetRevisionEnds().GetCount();
    if (revision < 0 || revision >= count) GAThrowFileError(GAExceptionCode::kParserError);
    // With three revision ends, revision 2 is the live table itself, while 0 and 1 come from the
    // tables read for earlier revisions.
    if (revision == count - 1) return table;
    GArray<GAXRef*> tables;
    GetRevisionXRefs(tables);
    return tables[revision];
}

int64_t GANativeObjectFactory::GetObjectOffset(const GAObjectID& id, int32_t revision) {
    const int32_t count = table->GetRevisionEnds().GetCount();
    if (revision < 0 || revision >= count) GAThrowFileError(GAExceptionCode::kParserError);
    GArray<GAXRef*> tables;
    // The list is in revision order, and the cast below relies on its earlier entries being
    // original tables.
    GetRevisionXRefs(tables);
    // The newest revision as the file has it, not the update table.
    GAXRefOriginal* original =
        revision == count - 1 ? &table->GetOriginal() : static_cast<GAXRefOriginal*>(tables[revision]);
    const GAObjectID plain(id.GetNumber(), id.generation);
    // An object that is free or unlisted in that revision throws here, before an offset is asked
    // for.
    if (!original->IsListedInUse(plain)) throw GAExLowLevel(GAExceptionCode::kNoOffsetForNew);
    return original->GetOffset(plain);
}
