/*
 * Pins down the behaviour shared by the object handles: copying and counting references,
 * converting between types, storage answers, hashes and traversal steps. A handle points to a
 * shared implementation, so identity (IsSame, GetImp) and equal content are separate questions and
 * are tested separately. Several tests compare against fixed numbers, so a change to a type code,
 * hash constant or step code shows up here at once.
 */
#include <gtest/gtest.h>

#include "PdfTestSupport.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAObject.h"
#include "support/ExceptionTestSupport.h"
#include "support/GATestDoc.h"

namespace {

using testsupport::CodeOf;

TEST(GAObjectTest, EmptyHandles) {
    GAObject empty;
    GAObject copy = empty;
    EXPECT_FALSE(copy.IsValid());
    copy.Reset();
    EXPECT_FALSE(copy.IsValid());
    // An empty handle is not the null object.
    EXPECT_TRUE(GANull().IsValid());
}

TEST(GAObjectTest, CopiesShareTheImplementation) {
    gatest::ScopedDoc doc;
    GANumber number(*doc, kGAInline, 7);
    // The starting count is read, not assumed, since the handle need not be the only holder; just
    // the differences matter.
    const int32_t before = number.GetImp()->GetRefCount();
    {
        GAObject copy = number;
        EXPECT_EQ(number.GetImp()->GetRefCount(), before + 1);
        copy = copy;  // self-assignment keeps the reference
        EXPECT_EQ(number.GetImp()->GetRefCount(), before + 1);
    }
    EXPECT_EQ(number.GetImp()->GetRefCount(), before);
}

TEST(GAObjectTest, TypedConversion) {
    gatest::ScopedDoc doc;
    // Storing the number in a plain GAObject loses nothing: the type lives in the implementation,
    // so the checked conversions below can still tell a number from an array.
    GAObject number = GANumber(*doc, kGAInline, 3);
    EXPECT_EQ(CodeOf([&] { GAArray array(number); }), 1000000);
    EXPECT_THROW(GADict{number}, GAExWrongObjectType);
    GANumber back(number);
    // Converting back yields a handle to the same implementation, not a copy.
    EXPECT_TRUE(back.IsSame(number));
    EXPECT_EQ(back.GetType(), kGANumberType);
}

// The codes are powers of two, so several types can be combined in one mask without overlapping.
// Renumbering one would break such masks.
TEST(GAObjectTest, TypeCodesAreSingleBits) {
    gatest::ScopedDoc doc;
    EXPECT_EQ(GANull().GetType(), 1);
    EXPECT_EQ(GABool(*doc, true, kGAInline).GetType(), 2);
    EXPECT_EQ(GANumber(*doc, kGAInline, 1).GetType(), 4);
    EXPECT_EQ(GAName(*doc, "N", kGAInline).GetType(), 8);
    EXPECT_EQ(GAString(*doc, GBuffer("s"), kGAInline).GetType(), 16);
    EXPECT_EQ(GAArray(*doc, kGAInline).GetType(), 32);
    EXPECT_EQ(GADict(*doc, kGAInline).GetType(), 64);
    EXPECT_EQ(doc->GetType(), 256);
}

TEST(GAObjectTest, InMemoryAnswers) {
    gatest::ScopedDoc doc;
    GAArray array(*doc, kGAInline);
    GAObjectImp* imp = array.GetImp();
    EXPECT_TRUE(imp->IsAttached());
    EXPECT_EQ(imp->GetStorage(), kGAInline);
    // An inline object answers yes to both IsInline and IsDirect, so IsDirect alone does not tell
    // the two storages apart.
    EXPECT_TRUE(imp->IsInline());
    EXPECT_TRUE(imp->IsDirect());
    EXPECT_FALSE(imp->IsIndirect());
    EXPECT_FALSE(imp->IsCompressed());
    // The compressed flag does not stick on an in-memory object.
    imp->SetCompressed(true);
    EXPECT_FALSE(imp->IsCompressed());
    // Number 0 and generation 0 stand for having no place in the file's object table.
    EXPECT_EQ(array.GetObjectNumber(), 0);
    EXPECT_EQ(array.GetGenerationNumber(), 0);
    EXPECT_TRUE(array.GetDoc().IsSame(*doc));
}

TEST(GAObjectTest, HashRules) {
    gatest::ScopedDoc doc;
    GAObjectHasher hasher;
    // Booleans and null hash to fixed values, and an empty dictionary to 0.
    EXPECT_EQ(GABool(*doc, true, kGAInline).GetImp()->Hash(hasher), 1685418991u);
    EXPECT_EQ(GABool(*doc, false, kGAInline).GetImp()->Hash(hasher), 78634973u);
    EXPECT_EQ(GANull().GetImp()->Hash(hasher), 1000001537u);
    EXPECT_EQ(GADict(*doc, kGAInline).GetImp()->Hash(hasher), 0u);

    GAString literal(*doc, GBuffer("abc"), kGAInline);
    GAString hex(*doc, GBuffer("abc"), kGAInline);
    hex.SetHex(true);
    // The hex form takes part in the hash, so the same bytes in the two forms hash differently, by
    // one fixed XOR.
    EXPECT_EQ(hex.GetImp()->Hash(hasher), literal.GetImp()->Hash(hasher) ^ 862425349u);
    EXPECT_EQ(GAName(*doc, "Type", kGAInline).GetImp()->Hash(hasher), GBuffer("Type").Hash());
    // A number hashes as its written text: 12 as the bytes "12", 0.05 as "0.05".
    EXPECT_EQ(GANumber(*doc, kGAInline, 12).GetImp()->Hash(hasher), GBuffer("12").Hash());
    EXPECT_EQ(GANumber(*doc, kGAInline, 0.05).GetImp()->Hash(hasher), GBuffer("0.05").Hash());
    EXPECT_EQ(GANumber(*doc, kGAInline, 2.5).GetImp()->Hash(hasher), GBuffer("2.5").Hash());

    // Equal contents hash alike; the depth limits containers.
    GAArray a(*doc, kGAInline);
    GAArray b(*doc, kGAInline);
    for (GAArray* array : {&a, &b}) {
        array->Append(GANumber(*doc, kGAInline, 1));
        array->Append(GAName(*doc, "X", kGAInline));
    }
    // Two separate arrays, so the equal hashes below can come from the contents alone.
    EXPECT_FALSE(a.IsSame(b));
    EXPECT_EQ(a.GetImp()->Hash(hasher), b.GetImp()->Hash(hasher));
    // With depth 0 the elements are not looked into: both add the same constant, so a number and a
    // name give twice that value.
    GAObjectHasher flat(0);
    EXPECT_EQ(a.GetImp()->Hash(flat), 2u * 1234598863u);
    // Hashing leaves depth as it was, so one hasher serves many objects in turn.
    EXPECT_EQ(flat.depth, 0);
    EXPECT_EQ(hasher.depth, 16);
}

TEST(GAObjectTest, DictionaryHashIgnoresEntryOrder) {
    gatest::ScopedDoc doc;
    GADict a(*doc, kGAInline);
    GADict b(*doc, kGAInline);
    // The same two entries go in as A, B and as B, A; the entry hashes must be combined in a way
    // that does not depend on order.
    a.Put("A", GANumber(*doc, kGAInline, 1));
    a.Put("B", GANumber(*doc, kGAInline, 2));
    b.Put("B", GANumber(*doc, kGAInline, 2));
    b.Put("A", GANumber(*doc, kGAInline, 1));
    GAObjectHasher hasher;
    EXPECT_EQ(a.GetImp()->Hash(hasher), b.GetImp()->Hash(hasher));
}

TEST(GAObjectTest, SetStorageInlineOnInMemoryDoesNothing) {
    gatest::ScopedDoc doc;
    GAArray array(*doc, kGAInline);
    GAObjectImp* before = array.GetImp();
    array.SetStorage(kGAInline, *doc);
    // Comparing the pointers shows that no replacement implementation was made.
    EXPECT_EQ(array.GetImp(), before);
}

TEST(GAObjectTest, TraversalSteps) {
    gatest::ScopedDoc doc;
    // Keeps just the code of each step, in the order appended; the comparisons below depend on
    // that order.
    auto codesOf = [](const GAObject& o) {
        GArray<GATraversalStep> steps;
        o.GetImp()->AppendTraversalSteps(steps);
        std::vector<int32_t> codes;
        for (const GATraversalStep& s : steps) codes.push_back(s.code);
        return codes;
    };
    // Dictionary, array and document append three steps each, the simple types one. The containers
    // are empty here, so the three steps do not depend on having contents.
    EXPECT_EQ(codesOf(GADict(*doc, kGAInline)), (std::vector<int32_t>{3, 14, 2}));
    EXPECT_EQ(codesOf(GAArray(*doc, kGAInline)), (std::vector<int32_t>{5, 15, 4}));
    EXPECT_EQ(codesOf(GABool(*doc, true, kGAInline)), (std::vector<int32_t>{8}));
    EXPECT_EQ(codesOf(GAName(*doc, "n", kGAInline)), (std::vector<int32_t>{9}));
    EXPECT_EQ(codesOf(GANull()), (std::vector<int32_t>{10}));
    EXPECT_EQ(codesOf(GANumber(*doc, kGAInline, 1)), (std::vector<int32_t>{11}));
    EXPECT_EQ(codesOf(GAString(*doc, GBuffer("s"), kGAInline)), (std::vector<int32_t>{12}));
    EXPECT_EQ(codesOf(*doc), (std::vector<int32_t>{1, 13, 0}));
}

}  // namespace
