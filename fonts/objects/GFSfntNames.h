#pragma once

#include <cstdint>

#include "base/core/GArray.h"

class GBuffer;
class GString;
struct FT_FaceRec_;
struct FT_SfntName_;

// What the sfnt tables of a face tell of its names and style. The "decide"
// tests answer whether the tables decide, and if so how, in answer.
namespace GFSfnt {
// Bytes of a platform text encoding (PMacPlatformEncoding's numbering) as
// host-order UTF-16 units; false when the encoding is missing or the bytes
// do not convert whole.
bool ConvertPlatformText(uint32_t encodingID, const GBuffer& bytes, GBuffer& units);
// The full names (name IDs 4 and 20) that convert to text, each once.
void AddSfntFullNames(FT_FaceRec_* face, GArray<GString>& names);
// A name record as text, by its platform and encoding: Unicode 3 and 4 and
// Windows Unicode as UTF-16, Windows ShiftJIS as code page 932, Windows PRC
// as code page 936, Macintosh Roman; false for the rest.
bool GetSfntNameText(const FT_SfntName_& record, GString& text);
// The 'post' italic angle; false without a 'post' table.
bool GetSfntItalicAngle(FT_FaceRec_* face, double& angle);
bool IsSfntSmallCap(FT_FaceRec_* face, bool& answer);
bool IsSfntScript(FT_FaceRec_* face, bool& answer);
bool IsSfntSerif(FT_FaceRec_* face, bool& answer);
// The vendor of the 'OS/2' vendor ID from the vendor registry; false when
// the face has no 'OS/2' table or the registry does not list the ID. The
// registry holds no vendors yet.
bool GetSfntVendorName(FT_FaceRec_* face, GString& name);
}  // namespace GFSfnt
