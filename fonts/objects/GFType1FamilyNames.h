#pragma once

#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"

// The 338 standard Type 1 family names: a Type 1 font that states no
// embedding permission of its own and whose PostScript name is exactly one
// of them reports fsType 4. The set is built by the font engine's start and
// freed by its last stop; between them it is only read, from any thread.
namespace GFType1FamilyNames {
// Fills an empty set with the names (UTF-8 bytes, no terminator).
void Fill(GSet<GBuffer>& set);
// Installs a set (or none); the one installed before is destroyed.
void SetInstalled(std::unique_ptr<GSet<GBuffer>> set);
const GSet<GBuffer>* GetInstalled();
// The whole name, byte for byte; false without an installed set.
bool Contains(const GBuffer& name);
}  // namespace GFType1FamilyNames
