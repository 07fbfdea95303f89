#include "pdf/objects/GADoc.h"

#include <cstdlib>

#include "base/core/GArray.h"
#include "base/core/GDateValue.h"
#include "base/io/GPathName.h"
#include "pdf/objects/GAChangeCount.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAObjectFactory.h"
#include "pdf/objects/GAString.h"

namespace {

GADocMaker* installedMaker = nullptr;

GADocMaker& Maker() {
    if (!installedMaker) throw GAExLowLevelNative(GAExceptionCode::kCannotOpenDocument);
    return *installedMaker;
}

const GName kCreationDate("CreationDate");
const GName kModDate("ModDate");

// The date under key of the Info dictionary, when it is a string that reads
// as a PDF date.
bool ReadInfoDate(const GADoc& doc, const GName& key, GDateValue& date) {
    if (!doc.HasInfo()) return false;
    GAObject value = GADict(doc.GetInfo()).Get(key);
    if (value.GetType() != kGAStringType) return false;
    return date.FromPDFString(GAString(value).GetBytes()) != 0;
}

}  // namespace

GADocMaker::~GADocMaker() = default;

GADocMaker* GAGetDocMaker() { return installedMaker; }
void GASetDocMaker(GADocMaker* maker) { installedMaker = maker; }

GADoc::GADoc(const GPathName& path) : GADoc(path, GBuffer::kEmpty, true) {}

GADoc::GADoc(const GPathName& path, const GBuffer& password, bool writable)
    : GADoc(Maker().OpenDocument(path, password, writable)) {}

GADoc::GADoc(GADocImp* imp) : GAObject(imp ? imp->GetObjectImp() : nullptr) {}

GADoc::GADoc(const GAObject& other) : GAObject(other) {
    if (object && !object->AsDoc()) ThrowWrongType();
}

void GADoc::Open() {
    if (IsValid()) {
        Imp()->Open();
        return;
    }
    *this = GADoc(Maker().NewDocument());
    const GDateValue now(true);
    GDateValue existing;
    if (GetCreationDate(existing)) return;
    SetCreationDate(now);
}

void GADoc::CloseFile() {
    Imp()->CloseFile();
    Reset();
}

GPathName GADoc::GetPathName() const { return Imp()->GetPathName(); }

void GADoc::Save(const GADocSaveParams& params) {
    Imp()->PrepareInfoForSave();
    GAChangeCount::Note();
    Imp()->Save(params);
    // A save may number and read the objects anew.
    GAChangeCount::Note();
}

bool GADoc::GetCreationDate(GDateValue& date) const { return ReadInfoDate(*this, kCreationDate, date); }

bool GADoc::GetModDate(GDateValue& date) const { return ReadInfoDate(*this, kModDate, date); }

void GADoc::SetCreationDate(const GDateValue& date) {
    GBuffer text;
    date.ToPDFString(text);
    GADict info = GetOrCreateInfo();
    info.Put(kCreationDate, GAString(*this, text, kGADirect));
}

int64_t GADoc::GetObjectOffset(const GAObject& o) const {
    if (!o.IsIndirect()) return 0;
    return GetObjectOffset(o.GetObjectNumber(), o.GetGenerationNumber());
}

void GADoc::GetXRefOffsets(GArray<int64_t>& out) const {
    try {
        Imp()->GetXRefOffsets(out);
    } catch (const GAException&) {
        out.SetSize(0);
    }
}

int32_t GADoc::FindRevision(int64_t offset) const {
    GArray<int64_t> ends;
    GetXRefOffsets(ends);
    for (int32_t i = 0; i < ends.GetCount(); ++i) {
        if (std::llabs(ends[i] - offset) < 7) return i;
    }
    return -1;
}

bool GADoc::IsLinearized() const {
    try {
        return Imp()->IsLinearized();
    } catch (const GAException&) {
        return false;
    }
}
