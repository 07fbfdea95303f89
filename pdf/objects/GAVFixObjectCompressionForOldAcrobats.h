#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "base/core/GName.h"
#include "pdf/objects/GAObjectType.h"
#include "pdf/objects/GAVisitor.h"

// Before a save that writes object streams, sets which indirect objects under
// the trailer's Root or Info entry go into them. The catalog, page-tree
// nodes, pages and number-tree dictionaries (those holding Nums) are treated
// apart, because old readers look for them at top level; clearing the mark
// of a stream clears that of its Length too.
//
// mode 0 marks every object of the scope; mode 1 only the protected
// dictionaries (and, when clearing, the Length of streams); mode 2 every
// object but the protected dictionaries. scope 0 is Info, 1 Root, 2 both.
class GAVFixObjectCompressionForOldAcrobats : public GAVisitor {
public:
    GAVFixObjectCompressionForOldAcrobats(int32_t mode, bool compress, int32_t scope);
    ~GAVFixObjectCompressionForOldAcrobats() override;

    void VisitObject(const GAObject& object) override;
    void BeginDict(const GADict& dict) override;
    void VisitKey(const GName& key) override;
    void EndDict(const GADict& dict) override;

protected:
    // What the rule asks of an object; by default its implementation answers.
    virtual bool IsIndirect(const GAObject& object);
    virtual bool IsCompressed(const GAObject& object);
    virtual void SetCompressed(const GAObject& object, bool compressed);
    virtual GAObjectType GetKind(const GAObject& object);
    // The value under key of a dictionary or of a stream's dictionary; the
    // empty handle when absent.
    virtual GAObject GetEntry(const GAObject& object, const GName& key);

private:
    bool IsProtected(const GAObject& dict);

    int32_t mode;
    bool compress;
    int32_t scope;
    GArray<GName> keys;
};
