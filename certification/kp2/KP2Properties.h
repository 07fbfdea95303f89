#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "base/core/GXmpToolkit.h"
#include "certification/kp2/KP2AltText.h"
#include "certification/kp2/KP2DataValue.h"
#include "certification/kp2/KP2XMPSource.h"

// The typed values of the version-2 data as fields of XMP structs in the
// version-2 namespace. Readers take a required flag and answer whether the
// field was there; a field of the wrong form is PropertyException 10, a
// required one absent or empty PropertyException 9, both naming the path.
// Other toolkit failures pass as GXmpError. Readers take a toolkit object
// or a packet's tree (XMPSource).
namespace KP2 {

class Root;

// The toolkit's option bits this layer uses.
constexpr uint32_t kOptStruct = 0x100;
constexpr uint32_t kOptArray = 0x200;
constexpr uint32_t kOptOrdered = 0x400;
constexpr uint32_t kOptAltText = 0x1000;
constexpr uint32_t kOptInsertBefore = 0x4000;
constexpr uint32_t kOptComposite = 0x1F00;

// CountArrayItems checks.
constexpr int32_t kCheckNotEmpty = 1;
constexpr int32_t kCheckForm = 2;

// "struct/KP2:name" and "array[index]" (kGXmpLastItem: the last) in the
// version-2 namespace.
std::string FieldPath(const std::string& structPath, const char* name);
std::string ItemPath(const std::string& arrayPath, int32_t index);
// A top-level property of the version-2 namespace: "KP2:name".
std::string TopPath(const char* name);

// The items of the array at arrayPath; 0 when it is absent. formMask: the
// bits of which one must be set (kOptArray any array, kOptOrdered ordered).
int32_t CountArrayItems(const XMPSource& xmp, const std::string& arrayPath, uint32_t formMask,
                        int32_t checks);

bool GetTextField(const XMPSource& xmp, const std::string& structPath, const char* name, bool required,
                  std::string& text);
// Writes nothing for an empty text unless required.
void SetTextField(GXmpMeta& xmp, const std::string& structPath, const char* name, const std::string& text,
                  bool required);
void DeleteField(GXmpMeta& xmp, const std::string& structPath, const char* name);
bool GetIntField(const XMPSource& xmp, const std::string& structPath, const char* name, bool required,
                 int64_t& value);
void SetIntField(GXmpMeta& xmp, const std::string& structPath, const char* name, int32_t value);
// Read as text: leading blanks skipped, the number up to its first other
// byte, 0 for a text that starts otherwise, the nearest limit beyond range.
bool GetInt64Field(const XMPSource& xmp, const std::string& structPath, const char* name, bool required,
                   int64_t& value);
void SetInt64Field(GXmpMeta& xmp, const std::string& structPath, const char* name, int64_t value);
bool GetDateField(const XMPSource& xmp, const std::string& structPath, const char* name, bool required,
                  std::tm& time);
// Writes nothing for the zero time unless required; UTC with "Z".
void SetDateField(GXmpMeta& xmp, const std::string& structPath, const char* name, const std::tm& time,
                  bool required);
bool GetAltTextField(const XMPSource& xmp, const std::string& structPath, const char* name, bool required,
                     AltText& text);
// Writes nothing for an empty text unless required; else every pair.
void SetAltTextField(GXmpMeta& xmp, const std::string& structPath, const char* name, const AltText& text,
                     bool required);
bool ReadAltText(const XMPSource& xmp, const std::string& path, AltText& text);
// Appends the pairs after the items the array holds.
void WriteAltText(GXmpMeta& xmp, const std::string& path, const AltText& text);

// A data item: a struct of "tag" and one of "text", "base64" and "ref".
bool ReadDataItem(const XMPSource& xmp, const std::string& itemPath, Root* container, std::string& tag,
                  DataValue& value);
void WriteDataItem(GXmpMeta& xmp, const std::string& itemPath, Root* container, const std::string& tag,
                   const DataValue& value);

// The state's name ("Errors" ... "Unknown"); empty outside 0 to 4.
std::string StateToText(int32_t state);
// SimpleException 1 for any other text (case matters).
int32_t TextToState(const std::string& text);

// Moves item from to position to (1-based; count + 1 appends after the
// removal), through a copy of its subtree. Touches no process-wide state.
void MoveArrayItem(GXmpMeta& xmp, const std::string& arrayPath, int32_t from, int32_t to);

}  // namespace KP2
