#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GString.h"

// Help links: a help topic becomes the address of a page on the maker's web
// site, with the product's identity, the platform and the current language
// packed into one query parameter ("?param="): the parameters as a UTF-16
// dictionary block, compressed in the zlib format at level 9, as lower-case
// hex digits. They need an installed flavour record.

// Parameter name (ASCII bytes) → value.
using GflParameterTable = GHashMap<GBuffer, GString>;

struct GflHelpParameter {
    GBuffer name;
    GString value;
};

namespace GflHelpTopics {
constexpr int32_t kCount = 13;
constexpr int32_t kDocumentation = 2;
// "buynow", "latestversion", "documentation", ... "dashboardquestions".
const char* GetTopic(int32_t index);
// The help page address, a setting of the build.
const char* GetHelpPageAddress();
}  // namespace GflHelpTopics

// The page address, "?param=" and the packed parameters: the product's eight
// ("res", "pc", "platform", "hi", "lo", "flavor", "buildnumber", "language"),
// replaced by the caller's of the same name. Packing errors leave the text
// after "?param=" empty.
GBuffer GflBuildHelpURL(const GBuffer& topic, const GflParameterTable& extra);
// The link of a topic; an index outside 0 to 12 gives "documentation".
GString GflGetHelpURL(int32_t index);
// The same, with "topic" set to subtopic when it is not empty.
GString GflGetHelpURL(int32_t index, const GString& subtopic);

GflHelpParameter GflMakeHelpParameter(const GBuffer& name, const GString& value);
// A later pair replaces an earlier one of the same name.
GflParameterTable GflMakeParameterMap(const GflHelpParameter* pairs, int32_t count);
void GflSetParameter(GflParameterTable& table, const GBuffer& name, const GString& value);
// False, with value emptied, when the name is absent.
bool GflGetParameter(const GflParameterTable& table, const GBuffer& name, GString& value);
void GflSetLanguageParameter(GflParameterTable& table, const GString& value);
// An empty target becomes a copy of source; otherwise source's entries
// replace or join the target's.
void GflMergeParameters(GflParameterTable& target, const GflParameterTable& source);

bool GflPackParameters(const GflParameterTable& table, GBuffer& out);
// Empties table and reads the packed text into it; false (table empty) on a
// failure of the hex, zlib or text layers.
bool GflUnpackParameters(GflParameterTable& table, const GBuffer& packed);
