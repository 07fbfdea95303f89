#include "pdf/processing/GOPageSignature.h"

#include <cstdio>
#include <cstdlib>

#include "base/core/GBoundsCheck.h"
#include "pdf/content/GOContent.h"
#include "pdf/document/GOPage.h"

GOPageSignature::GOPageSignature() = default;

GOPageSignature::~GOPageSignature() = default;

GOObject* GOPageSignature::GetObject(int32_t index) const {
    CheckUnchanged();
    return records[index].object;
}

bool GOPageSignature::operator==(const GOPageSignature& other) const {
    if (records.GetCount() != other.records.GetCount()) return false;
    for (int32_t i = 0; i < records.GetCount(); ++i) {
        const GOPageSignatureRecord& a = records[i];
        const GOPageSignatureRecord& b = other.records[i];
        if (a.code != b.code || (i > 0 && a.value != b.value)) return false;
    }
    return true;
}

void GOPageSignature::Clear() {
    records.SetSize(0);
    watched.SetSize(0);
    page = nullptr;
    dropped = 0;
}

void GOPageSignature::SetPage(GOPage* signedPage) { page.Reset(signedPage); }

void GOPageSignature::Watch(const GOContent* content) {
    if (content != nullptr) watched.Append({content, content->GetChangeCount()});
}

void GOPageSignature::CheckUnchanged() const {
#ifdef VANDREL_CHECK_BOUNDS
    // The contents that hold the others come last: a nested content is only
    // read once the content holding it is known to be unchanged, so a form
    // deleted by an edit of the page is never touched.
    for (int32_t i = watched.GetCount(); i-- > 0;) {
        if (watched[i].content->GetChangeCount() == watched[i].changes) continue;
        std::fprintf(stderr, "GOPageSignature::GetObject: the content signed has changed since\n");
        std::abort();
    }
#endif
}
