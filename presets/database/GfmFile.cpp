#include "presets/database/GfmFile.h"

GfmFileProperties::~GfmFileProperties() = default;

GfmFile::GfmFile(const GPathName& p) : path(p) {}

GfmFile::~GfmFile() = default;
