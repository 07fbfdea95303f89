#include "fonts/cff/GFCFFFontData.h"

GFCFFFontData::GFCFFFontData()
    : major(1),
      minor(0),
      nameIndex(new GFCFFIndex()),
      topDictIndex(new GFCFFDictIndex()),
      stringIndex(new GFCFFIndex()),
      globalSubrIndex(new GFCFFIndex()) {}

GFCFFFontData::~GFCFFFontData() {
    globalSubrIndex = nullptr;
    stringIndex = nullptr;
    topDictIndex = nullptr;
    nameIndex = nullptr;
}

void GFCFFFontData::SetVersion(uint8_t ma, uint8_t mi) {
    major = ma;
    minor = mi;
}
