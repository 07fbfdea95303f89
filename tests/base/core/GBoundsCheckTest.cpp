#include <gtest/gtest.h>

#include <string>

#include "base/core/GArray.h"
#include "base/core/GBoundsCheck.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"

namespace {

// Reads through a volatile so the compiler keeps the access.
template <class T>
void Touch(const T& value) {
    volatile T copy = value;
    (void)copy;
}

#ifdef VANDREL_CHECK_BOUNDS

GArray<int> ArrayWithSpareRoom() {
    GArray<int> a;
    a.Reserve(8);
    for (int i = 0; i < 3; ++i) a.Append(i);
    return a;
}

TEST(GBoundsCheckDeathTest, ArrayIndexOutsideTheCountStops) {
    GArray<int> a = ArrayWithSpareRoom();
    ASSERT_GT(a.GetCapacity(), a.GetCount());
    const GArray<int>& c = a;
    EXPECT_DEATH(Touch(a[a.GetCount()]), "GArray::operator\\[\\]: index 3 is outside \\[0, 3\\)");
    EXPECT_DEATH(Touch(c[-1]), "GArray::operator\\[\\]: index -1 is outside \\[0, 3\\)");
    EXPECT_DEATH(Touch(GArray<int>()[0]), "index 0 is outside \\[0, 0\\)");
    EXPECT_DEATH(a.RemoveAt(3), "GArray::RemoveAt: index 3");
    EXPECT_DEATH(a.InsertAt(4, 9), "GArray::InsertAt: index 4 is outside \\[0, 4\\)");
    // The last place and an insertion at the end are inside.
    Touch(a[2]);
    a.InsertAt(3, 9);
    EXPECT_EQ(a[3], 9);
}

TEST(GBoundsCheckDeathTest, HashMapSlotOutsideTheTableStops) {
    GHashMap<int, int> m;
    m.Set(1, 10);
    int capacity = m.GetCapacity();
    int used = -1;
    int empty = -1;
    for (int i = 0; i < capacity; ++i) (m.IsOccupied(i) ? used : empty) = i;
    ASSERT_GE(used, 0);
    ASSERT_GE(empty, 0);
    EXPECT_EQ(m.GetKeyAt(used), 1);
    EXPECT_EQ(m.GetValueAt(used), 10);
    EXPECT_DEATH(Touch(m.IsOccupied(capacity)), "GHashMap slot: index " + std::to_string(capacity));
    EXPECT_DEATH(Touch(m.IsOccupied(-1)), "GHashMap slot: index -1");
    EXPECT_DEATH(Touch(m.GetValueAt(capacity)), "GHashMap slot");
    EXPECT_DEATH(Touch(m.GetKeyAt(empty)), "GHashMap entry \\(the slot is empty\\)");
    EXPECT_DEATH(Touch(m.GetValueAt(empty)), "GHashMap entry \\(the slot is empty\\)");
    GSet<int> s;
    s.Insert(5);
    EXPECT_DEATH(Touch(s.GetKeyAt(s.GetCapacity())), "GHashMap slot");
}

TEST(GBoundsCheckDeathTest, BufferUnitOutsideTheContentStops) {
    GBuffer b;
    b.Reserve(64);
    b.Append("abcde", 5);  // two whole units and an odd byte
    b.SetUInt16At(1, 0x4142);
    EXPECT_DEATH(b.SetUInt16At(2, 0), "GBuffer::SetUInt16At: index 2 is outside \\[0, 2\\)");
    EXPECT_DEATH(b.SetUInt16At(-1, 0), "GBuffer::SetUInt16At: index -1");
    EXPECT_DEATH(GBuffer().SetUInt16At(0, 0), "index 0 is outside \\[0, 0\\)");
}

#endif  // VANDREL_CHECK_BOUNDS

#ifdef VANDREL_ASAN

void TouchByte(const char* p) {
    volatile char c = *p;
    (void)c;
}

// Reads past the count through the raw storage, which no index check sees.
TEST(GBoundsCheckDeathTest, AddressSanitizerSeesTheSpareRoomOfArrays) {
    GArray<int> a;
    a.Reserve(8);
    a.Append(1);
    a.Append(2);
    EXPECT_DEATH(Touch(a.GetData()[2]), "container-overflow");
    a.RemoveLast();
    EXPECT_DEATH(Touch(a.GetData()[1]), "container-overflow");
    a.SetSize(6);
    Touch(a.GetData()[5]);
    EXPECT_DEATH(Touch(a.GetData()[6]), "container-overflow");
    a.SetSize(0);
    EXPECT_DEATH(Touch(a.GetData()[0]), "container-overflow");
    // Growth moves the elements to storage annotated the same way.
    GArray<std::string> texts;
    for (int i = 0; i < 5; ++i) texts.Append(std::string(40, 'x'));
    ASSERT_GT(texts.GetCapacity(), texts.GetCount());
    EXPECT_DEATH(Touch(texts.GetData()[5].size()), "container-overflow");
    GArray<std::string> copy(texts);
    copy.Append(copy);
    EXPECT_EQ(copy.GetCount(), 10);
    EXPECT_EQ(copy[9], texts[4]);
}

// A byte of b's storage in the first whole 8-byte granule at or after
// offset: a read there is reported as a container overflow (a read in a
// partly spare granule is reported after the kind of the granule behind it).
const char* SpareGranule(const GBuffer& b, int offset) { return b.GetData() + ((offset + 7) & ~7); }

TEST(GBoundsCheckDeathTest, AddressSanitizerSeesTheSpareRoomOfBuffers) {
    GBuffer b;
    while (b.GetCapacity() - b.GetLength() < 40) b += "x";
    // The two terminator bytes are the buffer's own.
    TouchByte(b.GetCString() + b.GetLength() + 1);
    EXPECT_DEATH(TouchByte(SpareGranule(b, b.GetLength() + 2)), "container-overflow");
    // Reserving makes room to write into, up to what was asked.
    int length = b.GetLength();
    b.Reserve(length + 12);
    b.GetWritableData()[length + 11] = 'y';
    TouchByte(b.GetData() + length + 13);
    EXPECT_DEATH(TouchByte(SpareGranule(b, length + 14)), "container-overflow");
    // A replacement that grows the content moves it to a new block.
    b.Replace(0, 1, GBuffer(std::string(300, 'z').c_str()));
    EXPECT_EQ(b.GetLength(), length + 299);
    ASSERT_GT(b.GetCapacity(), b.GetLength() + 24);
    EXPECT_DEATH(TouchByte(SpareGranule(b, b.GetLength() + 2)), "container-overflow");
    GBuffer copy(b);
    EXPECT_TRUE(copy == b);
}

#endif  // VANDREL_ASAN

// Every access inside the bounds passes in every build.
TEST(GBoundsCheck, AccessesInsideTheBoundsPass) {
    GArray<int> a;
    for (int i = 0; i < 100; ++i) a.InsertAt(i / 2, i);
    int sum = 0;
    for (int i = 0; i < a.GetCount(); ++i) sum += a[i];
    EXPECT_EQ(sum, 4950);
    while (!a.IsEmpty()) a.RemoveAt(a.GetCount() / 2);
    GBuffer b;
    for (int i = 0; i < 100; ++i) b.AppendUInt16(static_cast<uint16_t>(i));
    for (int i = 0; i < 100; ++i) b.SetUInt16At(i, static_cast<uint16_t>(i + 1));
    EXPECT_EQ(b.FindUInt16(100), 99);
}

}  // namespace
