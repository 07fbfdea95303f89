#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "fonts/cff/GFCFFObject.h"

class GFReport;
template <class T>
class GArray;

// Raw bytes of a CFF program: a charset, an Encoding, an FDSelect, the
// operands of a DICT entry. The buffer owns a copy or borrows the memory it
// was read from.
class GFCFFData : public GFCFFObject {
public:
    GFCFFData();
    // Takes the buffer over.
    explicit GFCFFData(std::unique_ptr<GBuffer> bytes);
    GFCFFData(const GFCFFData& other);
    ~GFCFFData() override;

    const GBuffer& GetBuffer() const { return *bytes; }
    GBuffer& GetBuffer() { return *bytes; }
    void SetBuffer(std::unique_ptr<GBuffer> bytes);

    int64_t GetSize(uint8_t width) const override;
    void Write(uint8_t width, GBuffer& out, GArray<GFCFFOffsetFixup>& fixups) const override;
    // Takes exactly length bytes.
    int32_t Read(const uint8_t* bytes, int32_t length, bool copy, GFReportCFF& report) override;
    using GFCFFObject::Read;

protected:
    explicit GFCFFData(int32_t kind);

    std::unique_ptr<GBuffer> bytes;
};

// A CFF INDEX held as its complete bytes: count (2 bytes), offSize, count +
// 1 offsets relative to the byte before the data, the data. Items are found
// from the offsets on each access and handed out without a copy where asked.
// Item accessors check their index: an index outside the INDEX gives an
// empty item (false, -1), and no position passes the end of the bytes.
class GFCFFIndex : public GFCFFData {
public:
    // More items than this cannot be counted in an INDEX.
    static constexpr int32_t kMaxItems = 65535;

    // The empty INDEX, the bytes 0, 0.
    GFCFFIndex();
    explicit GFCFFIndex(const GArray<GBuffer>& items);
    ~GFCFFIndex() override;

    // Replaces the bytes by an INDEX of the items; false (700319 to report
    // when given, the bytes unchanged) for more than 65535 items or more
    // than an INDEX can address.
    bool SetData(const GArray<GBuffer>& items, GFReport* report = nullptr);

    int32_t GetIndexCount() const;
    int32_t GetOffSize() const;
    // The position of the byte before the item data.
    int32_t GetOffsetBase() const;
    // A copy of item i (empty when i is outside or the item is empty).
    bool GetItem(int32_t i, GBuffer& out) const;
    // Item i borrowed from the INDEX bytes, valid while the INDEX is unchanged.
    bool GetItemRef(int32_t i, GBuffer& out) const;
    // The item's place in the INDEX bytes; an item whose end does not pass
    // its start is empty (end = start). False for an index outside.
    bool GetItemRange(int32_t i, int32_t& start, int32_t& end) const;
    int32_t GetItemStart(int32_t i) const;
    void GetItems(GArray<GBuffer>& out) const;
    bool ReplaceItem(int32_t i, const GBuffer& item);

    // The offSize SetData or BuildSubset would choose: 1, 2, 3 or 4 by the
    // last offset; 0 for no items.
    static uint8_t ComputeOffSize(const GArray<GBuffer>& items);
    uint8_t ComputeSubsetOffSize(const GArray<int32_t>& indices) const;
    // The INDEX of the selected items in the order given (an index may
    // repeat; one outside reads as empty). False for more than 65535.
    bool BuildSubset(const GArray<int32_t>& indices, GBuffer& out) const;
    bool Subset(const GArray<int32_t>& indices);

    // The checks an INDEX passes before it is read; its size, or -1.
    static int32_t CheckIndexData(const uint8_t* bytes, int32_t length, const GFCFFObject* at,
                                  GFReportCFF& report);
    int32_t Read(const uint8_t* bytes, int32_t length, bool copy, GFReportCFF& report) override;
    using GFCFFObject::Read;

private:
    uint32_t Offset(int32_t k) const;
};
