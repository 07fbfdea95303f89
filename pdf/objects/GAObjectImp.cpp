#include "pdf/objects/GAObjectImp.h"

#include "pdf/objects/GAObject.h"

GAObjectImp::~GAObjectImp() = default;

GAArrayImp* GAObjectImp::AsArray() { return nullptr; }
GABoolImp* GAObjectImp::AsBool() { return nullptr; }
GADictImp* GAObjectImp::AsDict() { return nullptr; }
GADocImp* GAObjectImp::AsDoc() { return nullptr; }
GANameImp* GAObjectImp::AsName() { return nullptr; }
GANullImp* GAObjectImp::AsNull() { return nullptr; }
GANumberImp* GAObjectImp::AsNumber() { return nullptr; }
GAStreamImp* GAObjectImp::AsStream() { return nullptr; }
GAStringImp* GAObjectImp::AsString() { return nullptr; }
GAObjectNativeImp* GAObjectImp::AsNative() { return nullptr; }

GAObjectHasher::~GAObjectHasher() = default;

uint32_t GAObjectHasher::Hash(const GAObject& object) { return object.GetImp()->Hash(*this); }
