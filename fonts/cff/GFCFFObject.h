#pragma once

#include <cstdint>

#include "base/core/GRef.h"
#include "base/core/GRefCount.h"

class GBuffer;
class GFCFFDict;
class GFCFFObject;
class GFReportCFF;
class GString;
template <class T>
class GArray;

// The kinds of CFF objects, as GFCFFObject::GetType tells them.
enum GFCFFObjectKind : int32_t { kGFCFFData = 1, kGFCFFIndex = 2, kGFCFFDict = 3, kGFCFFDictIndex = 4 };

// How the value of a DICT entry is written: the operand bytes themselves, or
// an offset (with a size) to the structure the entry holds, counted from the
// start of the CFF data or from the start of the holding DICT.
enum GFCFFValueKind : int32_t {
    kGFCFFOperands = 1,
    kGFCFFOffset = 2,
    kGFCFFSizeAndOffset = 3,
    kGFCFFDictOffset = 4,
    kGFCFFDictSizeAndOffset = 5
};

// One offset placeholder of written CFF data, filled in by the writer once
// every object has its place: position of the placeholder, whether a length
// operand comes before the offset, the operand width, the object pointed to
// and the DICT the offset counts from (null: the start of the data).
struct GFCFFOffsetFixup {
    int32_t position;
    uint8_t withLength;
    uint8_t width;
    const GFCFFObject* target;
    const GFCFFDict* base;
};

// A CFF program in memory is a graph of these objects: bytes, INDEXes,
// DICTs and INDEXes of DICTs, held by counted references (an object may be
// shared, the graph has no cycles). Every object tells the size it writes
// for an offset width and appends exactly that many bytes.
//
// Not thread-safe: an object graph belongs to one thread at a time.
class GFCFFObject : public GRefCount {
public:
    explicit GFCFFObject(int32_t kind) : kind(kind) {}
    ~GFCFFObject() override;

    int32_t GetType() const { return kind; }

    // The bytes Write appends with offset operands of width bytes.
    virtual int64_t GetSize(uint8_t width) const = 0;
    virtual void Write(uint8_t width, GBuffer& out, GArray<GFCFFOffsetFixup>& fixups) const = 0;
    // Replaces the content by what lies at bytes (at most length of them);
    // with copy the object keeps a copy, else it points into the memory,
    // which must outlive it. The bytes it occupies, or -1; problems go to
    // report.
    virtual int32_t Read(const uint8_t* bytes, int32_t length, bool copy, GFReportCFF& report) = 0;
    // The same with a report of its own that drops every message.
    int32_t Read(const uint8_t* bytes, int32_t length, bool copy = true);

private:
    int32_t kind;
};

using GFCFFObjectRef = GRef<GFCFFObject>;

// Reports code with one text argument (%1) as an error at object; a number
// is given as its decimal text.
void GFCFFReportErrorArg(GFReportCFF& report, const GFCFFObject* object, int32_t code, const GString& text);
void GFCFFReportErrorArg(GFReportCFF& report, const GFCFFObject* object, int32_t code, int64_t number);
void GFCFFReportWarningArg(GFReportCFF& report, const GFCFFObject* object, int32_t code, int64_t number);
