#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GRef.h"

class GOContent;
class GOObject;
class GOPage;

// One entry of a page signature: what it stands for (code), a count or an
// index the code gives (-1 where it has none), and the object, not owned
// and null where the code names none.
struct GOPageSignatureRecord {
    int32_t code = 0;
    int32_t value = -1;
    GOObject* object = nullptr;
};

// The structure of a page's content as a flat list of records, built by
// GOVPageSignatureGenerator (GOPage::ComputeSignature). Codes and values
// never depend on the objects, so two signatures compare without them. The
// objects hold only while the contents signed stay unchanged: the signature
// keeps the page (and so its content) alive, and debug builds stop a read of
// an object after one of those contents changed. The page holds on to its
// document without keeping it: a signature goes (or is cleared) before the
// document of its page. A signature serves one thread.
class GOPageSignature {
public:
    // What the records stand for.
    enum Code : int32_t {
        kClippingGroup = 0,
        kClippingGroupEnd = 1,
        kTextClippingGroup = 2,
        kTextClippingGroupEnd = 3,
        kClipPath = 6,
        kClipText = 7,
        kXObject = 8,
        kForm = 9,
        kFormEnd = 10,
        kFormContent = 11,
        kFormContentEnd = 12,
        kPage = 13,
        kPageEnd = 14,
        kPageContent = 15,
        kPageContentEnd = 16,
        kPath = 17,
        kPSXObject = 18,
        kSubPath = 19,
        kClipSubPath = 20,
        kText = 21,
        kImage = 22,
        kInlineImage = 23,
        kMarkPoint = 24,
        kMarkedContentBegin = 25,
        kMarkedContentEnd = 26,
        kMarkedContentBodyBegin = 27,
        kMarkedContentBodyEnd = 28,
        kCompatibilityUp = 29,
        kCompatibilityDown = 30,
        kShading = 31,
        kUnknown = 32,
        kNoClip = 33,
        kClipAgain = 34,
        kInlinePS = 35,
    };

    GOPageSignature();
    ~GOPageSignature();
    GOPageSignature(const GOPageSignature&) = delete;
    GOPageSignature& operator=(const GOPageSignature&) = delete;

    int32_t GetCount() const { return records.GetCount(); }
    int32_t GetCode(int32_t index) const { return records[index].code; }
    int32_t GetValue(int32_t index) const { return records[index].value; }
    // The object of the record; debug builds stop when a content signed has
    // changed since.
    GOObject* GetObject(int32_t index) const;
    // Whether some object was left out because its visit failed: the
    // records around it may then be partial.
    bool IsComplete() const { return dropped == 0; }
    int32_t GetDroppedCount() const { return dropped; }

    // Equal codes and values, the first record's value (the page index)
    // apart.
    bool operator==(const GOPageSignature& other) const;

    // Building. Clear drops the records (their storage stays), the page and
    // the contents watched.
    void Clear();
    void Append(int32_t code, int32_t value, GOObject* object) { records.Append({code, value, object}); }
    // Keeps a reference to the page signed.
    void SetPage(GOPage* page);
    // The objects of content hold while its change count stays as now.
    void Watch(const GOContent* content);
    void SetDroppedCount(int32_t count) { dropped = count; }

private:
    void CheckUnchanged() const;

    struct Watched {
        const GOContent* content;
        uint64_t changes;
    };

    GArray<GOPageSignatureRecord> records;
    GRef<GOPage> page;
    // In the order their visits ended: nested contents before the ones that
    // hold them.
    GArray<Watched> watched;
    int32_t dropped = 0;
};
