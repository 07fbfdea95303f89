#include "pdf/interactive/GOOCProperties.h"

#include "pdf/objects/GAArray.h"

namespace {

const GName kOCGs("OCGs");

}  // namespace

GOOCGroupImp::~GOOCGroupImp() = default;
GOOCConfigDictImp::~GOOCConfigDictImp() = default;

GOOCPropertiesImp::GOOCPropertiesImp(GOOCProperties* properties)
    : properties(properties), loadedGroupCount(properties->GetGroupCount()) {}

GOOCPropertiesImp::~GOOCPropertiesImp() = default;

bool GOOCPropertiesImp::HasLostAllGroups() const {
    return loadedGroupCount > 0 && properties->GetGroupCount() == 0;
}

GOOCProperties::GOOCProperties(const GADoc& doc, const GADict& dict, GOOCPropertiesImpMaker& maker)
    : doc(doc), dict(dict) {
    imp = maker.CreateOCPropertiesImp(this);
}

GOOCProperties::GOOCProperties(const GADoc& doc, GOOCPropertiesImpMaker& maker)
    : doc(doc), dict(doc, kGADirect) {
    dict.Put(kOCGs, GAArray(doc, kGADirect));
    imp = maker.CreateOCPropertiesImp(this);
}

GOOCProperties::~GOOCProperties() = default;

int32_t GOOCProperties::GetGroupCount() const {
    const GAObject groups = dict.Get(kOCGs);
    return groups.GetType() == kGAArrayType ? GAArray(groups).GetCount() : 0;
}
