#pragma once

#include <cstdint>

#include "base/core/GArray.h"
#include "fonts/cff/GFCFFObject.h"

// A CFF DICT: entries of an operator (a byte b as b, an escape 12 n as
// 3072 + n), the object that holds its value and how that value is written.
// After reading, every entry holds its operand bytes (a GFCFFData) or, for
// an operator without operands, nothing; the reader then replaces offsets by
// the structures they point to. Entries keep their order, and an operator
// may occur more than once: lookups by operator find the first entry.
class GFCFFDict : public GFCFFObject {
public:
    GFCFFDict();
    ~GFCFFDict() override;

    int32_t GetEntryCount() const { return operators.GetCount(); }
    // Entry accessors check the position: outside, an operator of 0xFFFF, no
    // object and value kind 0.
    uint16_t GetOperator(int32_t i) const;
    GFCFFObject* GetObject(int32_t i) const;
    int32_t GetValueKind(int32_t i) const;
    void SetObject(int32_t i, GFCFFObjectRef object);
    void SetValueKind(int32_t i, int32_t kind);

    void Append(uint16_t op, GFCFFObjectRef object, int32_t kind);
    // Replaces the first entry of the operator in place, or appends.
    void Set(uint16_t op, GFCFFObjectRef object, int32_t kind);
    int32_t IndexOf(uint16_t op) const;
    GFCFFObject* FindByOperator(uint16_t op) const;
    bool Remove(uint16_t op);
    void RemoveAt(int32_t i);
    // Takes entry i out and puts it at position j.
    void MoveEntry(int32_t i, int32_t j);
    void Clear();

    int64_t GetSize(uint8_t width) const override;
    void Write(uint8_t width, GBuffer& out, GArray<GFCFFOffsetFixup>& fixups) const override;
    // Reads every entry of length bytes; a DICT always occupies all it is
    // given. -1 on byte 255 (700301), keeping the entries read before it.
    int32_t Read(const uint8_t* bytes, int32_t length, bool copy, GFReportCFF& report) override;
    using GFCFFObject::Read;

private:
    GArray<uint16_t> operators;
    GArray<GFCFFObjectRef> objects;
    GArray<int32_t> kinds;
};

// An INDEX of DICTs (the top DICT INDEX, the FDArray). It keeps its DICTs,
// not their bytes: writing builds the INDEX anew, its offSize chosen by the
// size of the whole INDEX (1, 2 or 4).
class GFCFFDictIndex : public GFCFFObject {
public:
    GFCFFDictIndex();
    ~GFCFFDictIndex() override;

    int32_t GetCount() const { return dicts.GetCount(); }
    // Null outside.
    GFCFFDict* GetAt(int32_t i) const;
    GFCFFDict* GetLast() const;
    const GRef<GFCFFDict>& GetRefAt(int32_t i) const { return dicts[i]; }
    void Append(GRef<GFCFFDict> dict);
    void RemoveAll();

    // Reads the DICT INDEX: every DICT (which -1) or only DICT which. The
    // bytes it occupies (never more than length), or -1.
    int32_t ReadItems(const uint8_t* bytes, int32_t length, bool copy, GFReportCFF& report, int32_t which);
    int32_t Read(const uint8_t* bytes, int32_t length, bool copy, GFReportCFF& report) override;
    using GFCFFObject::Read;

    // An empty DICT INDEX is the two bytes 0, 0.
    int64_t GetSize(uint8_t width) const override;
    int64_t GetSizeAndOffSize(uint8_t width, uint8_t& offSize) const;
    // The writer refuses more DICTs than an INDEX can count (65535) before
    // it writes.
    void Write(uint8_t width, GBuffer& out, GArray<GFCFFOffsetFixup>& fixups) const override;

private:
    GArray<GRef<GFCFFDict>> dicts;
};
