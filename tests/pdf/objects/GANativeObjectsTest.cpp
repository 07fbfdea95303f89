// File-backed objects over a stand-in document and object store.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GBuffer.h"
#include "base/io/GMemoryOutStream.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GADoc.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GANativeContainers.h"
#include "pdf/objects/GANativeIndirectReference.h"
#include "pdf/objects/GANull.h"
#include "pdf/objects/GAScalarNativeImp.h"
#include "support/NativeTestDocument.h"

namespace {

std::string Written(GAObjectNativeImp& object, const GANativeRenumbering* renumbering = nullptr,
                    const GANativeCipher* cipher = nullptr, int64_t* count = nullptr) {
    GBuffer bytes;
    {
        GMemoryOutStream out(bytes);
        const int64_t n = object.WriteObject(out, renumbering, cipher);
        if (count) *count = n;
    }
    return std::string(bytes.GetData(), static_cast<size_t>(bytes.GetLength()));
}

int32_t CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const GAException& e) {
        return e.GetCode();
    }
    return 0;
}

// Adds 1 to every byte: visible and reversible.
class ShiftCipher final : public GANativeCipher {
public:
    void DecryptString(GBuffer& bytes, int32_t, int32_t) const override { Shift(bytes, -1); }
    void EncryptString(GBuffer& bytes, int32_t, int32_t) const override { Shift(bytes, 1); }
    static void Shift(GBuffer& bytes, int delta) {
        char* p = bytes.GetWritableData();
        for (int32_t i = 0; i < bytes.GetLength(); ++i) p[i] = static_cast<char>(p[i] + delta);
    }
};

}  // namespace

TEST(GANativeObjects, BindingRaises1000103AndReleaseUnbinds) {
    TestDocument doc;
    auto* holder = doc.AddIndirect<GAArrayNativeImp>(5);
    GAArray array(static_cast<GAArrayImp*>(holder));
    GRef<GADictNativeImp> dict = doc.AddDirect<GADictNativeImp>();
    array.Append(GAObject(dict.Get()));
    EXPECT_EQ(dict->GetBoundNumber(), 5u);
    GRef<GAArrayNativeImp> second = doc.AddDirect<GAArrayNativeImp>();
    EXPECT_EQ(CodeOf([&] { second->Append(GAObject(dict.Get())); }), 1000103);
    EXPECT_EQ(second->GetCount(), 0);
    EXPECT_EQ(CodeOf([&] { dict->GetObjectNumber(); }), 1000101);
    array.Remove(0);
    EXPECT_EQ(dict->GetBoundNumber(), 0u);
    second->Append(GAObject(dict.Get()));
    // An unbound container leaves its values unbound: they go elsewhere at once.
    EXPECT_EQ(dict->GetBoundNumber(), 0u);
}

TEST(GANativeObjects, IndirectValuesAreStoredAsReferencesAndResolvedOnRead) {
    TestDocument doc;
    auto* target = doc.AddIndirect<GADictNativeImp>(7);
    GRef<GAArrayNativeImp> a = doc.AddDirect<GAArrayNativeImp>();
    GRef<GAArrayNativeImp> b = doc.AddDirect<GAArrayNativeImp>();
    a->Append(GAObject(target));
    b->Append(GAObject(target));
    EXPECT_EQ(a->GetRaw(0)->GetType(), kGAReferenceType);
    EXPECT_NE(a->GetRaw(0), b->GetRaw(0));
    EXPECT_EQ(a->Get(0).GetImp(), target);
    EXPECT_EQ(doc.store.containerRefs, 2);
    GADict(a->Get(0)).Put("K", GAObject(doc.AddDirect<GABoolNativeImp>(true).Get()));
    EXPECT_TRUE(target->IsModifiedMarked());
}

TEST(GANativeObjects, DanglingReferenceReadsAsNull) {
    TestDocument doc;
    auto* holder = doc.AddIndirect<GAArrayNativeImp>(3);
    holder->AppendRaw(new GANativeIndirectReference(GAObjectID(99, 0)));
    holder->SetDocument(&doc);
    EXPECT_EQ(holder->Get(0).GetType(), kGANullType);
    EXPECT_EQ(holder->GetRaw(0)->GetType(), kGANullType);
    EXPECT_FALSE(doc.modified);
    EXPECT_EQ(Written(*holder), "\r3 0 obj\r[ null\r]\rendobj");

    auto* dict = doc.AddIndirect<GADictNativeImp>(4);
    dict->SetRaw("A", new GANativeIndirectReference(GAObjectID(98, 0)));
    dict->SetDocument(&doc);
    EXPECT_TRUE(dict->Has("A"));
    EXPECT_EQ(dict->Get("A").GetType(), kGANullType);
    EXPECT_TRUE(dict->Has("A"));
}

// The shared null has holders of its own besides the container, so a
// container that holds it must stay in memory.
TEST(GANativeObjects, ContainersHoldingNullAreNotSwappable) {
    TestDocument doc;
    auto* array = doc.AddIndirect<GAArrayNativeImp>(3);
    array->Append(GAObject(doc.AddDirect<GANumberNativeImp>(1.0).Get()));
    array->AppendRaw(new GANativeIndirectReference(GAObjectID(99, 0)));
    array->SetDocument(&doc);
    EXPECT_TRUE(array->IsSwappable());
    ASSERT_EQ(array->Get(1).GetType(), kGANullType);
    EXPECT_FALSE(array->IsSwappable());
    EXPECT_TRUE(array->IsUnreferenced());

    auto* dict = doc.AddIndirect<GADictNativeImp>(4);
    dict->SetRaw("A", new GANativeIndirectReference(GAObjectID(98, 0)));
    dict->SetRaw("B", doc.AddDirect<GANumberNativeImp>(2.0).Get());
    dict->SetDocument(&doc);
    EXPECT_TRUE(dict->IsSwappable());
    ASSERT_EQ(dict->Get("A").GetType(), kGANullType);
    EXPECT_FALSE(dict->IsSwappable());
    EXPECT_TRUE(dict->IsUnreferenced());

    // Nested: the enclosing object is held back as well.
    auto* outer = doc.AddIndirect<GADictNativeImp>(5);
    GRef<GAArrayNativeImp> inner = doc.AddDirect<GAArrayNativeImp>();
    inner->AppendRaw(GAObjectNativeImp::GetSharedNull());
    outer->Put("L", GAObject(inner.Get()));
    inner = GRef<GAArrayNativeImp>();
    EXPECT_FALSE(outer->IsSwappable());
}

TEST(GANativeObjects, NestedChangeMarksEnclosingObjectAndDocument) {
    TestDocument doc;
    auto* outer = doc.AddIndirect<GADictNativeImp>(12);
    GRef<GADictNativeImp> inner = doc.AddDirect<GADictNativeImp>();
    GRef<GAArrayNativeImp> list = doc.AddDirect<GAArrayNativeImp>();
    inner->Put("L", GAObject(list.Get()));
    outer->Put("I", GAObject(inner.Get()));
    outer->ClearModified();
    doc.modified = false;
    list->Append(GAObject(doc.AddDirect<GANumberNativeImp>(1.0).Get()));
    EXPECT_TRUE(outer->IsModifiedMarked());
    EXPECT_TRUE(doc.modified);
    EXPECT_FALSE(list->IsModifiedMarked());
    EXPECT_FALSE(inner->IsModifiedMarked());
}

TEST(GANativeObjects, WriteObjectBytes) {
    TestDocument doc;
    auto* empty = doc.AddIndirect<GAArrayNativeImp>(7);
    int64_t count = 0;
    EXPECT_EQ(Written(*empty, nullptr, nullptr, &count), "\r7 0 obj\r[\r]\rendobj");
    EXPECT_EQ(count, 19);
    GANativeRenumbering renumbering;
    renumbering.Set(GAObjectID(7, 0), GAObjectID(3, 0));
    EXPECT_EQ(Written(*empty, &renumbering), "\r3 0 obj\r[\r]\rendobj");

    auto* target = doc.AddIndirect<GADictNativeImp>(5);
    GRef<GAArrayNativeImp> mixed = doc.AddDirect<GAArrayNativeImp>();
    mixed->Append(GAObject(doc.AddDirect<GANumberNativeImp>(1.0).Get()));
    mixed->Append(GAObject(target));
    GBuffer n("N");
    mixed->Append(GAObject(doc.AddDirect<GANameNativeImp>(n).Get()));
    EXPECT_EQ(Written(*mixed), "\r[ 1 5 0 R /N\r]");
    renumbering.Set(GAObjectID(5, 0), GAObjectID(2, 0));
    EXPECT_EQ(Written(*mixed, &renumbering), "\r[ 1 2 0 R /N\r]");

    auto* number = doc.AddIndirect<GANumberNativeImp>(8, 5.0);
    EXPECT_EQ(Written(*number), "\r8 0 obj\r5\rendobj");
    EXPECT_EQ(Written(*doc.AddDirect<GADictNativeImp>()), "\r<<\r>>");
    EXPECT_EQ(Written(*doc.AddDirect<GABoolNativeImp>(false)), " false");
}

TEST(GANativeObjects, StringForms) {
    const struct {
        const char* bytes;
        int length;
        bool hex;
        const char* written;
    } cases[] = {
        {"A(\r\\", 4, false, " (A\\(\\r\\\\)"},
        {"A(\r\\", 4, true, " <41280d5c>"},
        {"a\nb)", 4, false, " (a\nb\\))"},
        {"", 0, true, " <>"},
    };
    for (const auto& c : cases) {
        GAStringNativeImp s(GBuffer(c.bytes, c.length), c.hex);
        EXPECT_EQ(Written(s), c.written) << c.written;
    }
}

TEST(GANativeObjects, StringExemptionsFollowTheKeyPath) {
    const struct {
        std::vector<const char*> keys;
        bool hex;
        bool exempt;
    } cases[] = {
        {{}, true, false},
        {{"Contents"}, true, true},
        {{"Contents"}, false, false},
        {{"UR3", "Contents"}, false, true},
        {{"Perms", "UR3", "Contents"}, false, true},
        {{"X", "UR3", "Contents"}, false, false},
        {{"Contents", "Other"}, true, false},
    };
    for (const auto& c : cases) {
        for (const char* key : c.keys) GANativeKeyPath::Push(GName(key));
        EXPECT_EQ(GAStringNativeImp::IsExempt(c.hex), c.exempt);
        for (size_t i = 0; i < c.keys.size(); ++i) GANativeKeyPath::Pop();
    }
    EXPECT_EQ(GANativeKeyPath::GetCount(), 0);

    // Through a dictionary being written with a cipher: the hex Contents
    // stays, the literal one (also inside an array under Contents) does not.
    TestDocument doc;
    ShiftCipher cipher;
    auto* sig = doc.AddIndirect<GADictNativeImp>(9);
    GRef<GAStringNativeImp> hex = doc.AddDirect<GAStringNativeImp>(GBuffer("ab"), true);
    sig->Put("Contents", GAObject(hex.Get()));
    auto* other = doc.AddIndirect<GADictNativeImp>(10);
    GRef<GAArrayNativeImp> list = doc.AddDirect<GAArrayNativeImp>();
    list->Append(GAObject(doc.AddDirect<GAStringNativeImp>(GBuffer("ab"), false).Get()));
    other->Put("Contents", GAObject(list.Get()));
    EXPECT_EQ(Written(*sig, nullptr, &cipher), "\r9 0 obj\r<< /Contents <6162>\r>>\rendobj");
    EXPECT_EQ(Written(*other, nullptr, &cipher), "\r10 0 obj\r<< /Contents\r[ (bc)\r]\r>>\rendobj");
    // An unbound direct string is written as it is.
    GAStringNativeImp loose(GBuffer("ab"), false);
    EXPECT_EQ(Written(loose, nullptr, &cipher), " (ab)");
    // Decryption after loading inverts the cipher, exemptions alike.
    other->Decrypt(cipher);
    GBuffer bytes;
    GAString(GAArray(other->Get("Contents")).Get(0)).GetBytes(bytes);
    EXPECT_EQ(std::string(bytes.GetData(), 2), "`a");
    sig->Decrypt(cipher);
    hex->GetBytes(bytes);
    EXPECT_EQ(std::string(bytes.GetData(), 2), "ab");
}

// Each thread writes through a key path of its own: a string under another
// thread's Contents key is never taken as exempt from the cipher.
TEST(GANativeObjects, ConcurrentWritersKeepTheirOwnKeyPaths) {
    constexpr int kThreads = 4;
    constexpr int kWrites = 2000;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&wrong, t] {
            TestDocument doc;
            ShiftCipher cipher;
            auto* dict = doc.AddIndirect<GADictNativeImp>(9);
            // Half the threads write an exempt signature value, half a
            // literal that the cipher must change.
            const bool exempt = t % 2 == 0;
            dict->Put(exempt ? "Contents" : "Other",
                      GAObject(doc.AddDirect<GAStringNativeImp>(GBuffer("ab"), exempt).Get()));
            const std::string expected = exempt ? "\r9 0 obj\r<< /Contents <6162>\r>>\rendobj"
                                                : "\r9 0 obj\r<< /Other (bc)\r>>\rendobj";
            for (int i = 0; i < kWrites; ++i)
                if (Written(*dict, nullptr, &cipher) != expected) ++wrong[size_t(t)];
            if (GANativeKeyPath::GetCount() != 0) ++wrong[size_t(t)];
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[size_t(t)], 0) << "thread " << t;
}

TEST(GANativeObjects, AccumulateHashIgnoresDictionaryOrder) {
    TestDocument doc;
    GRef<GADictNativeImp> first = doc.AddDirect<GADictNativeImp>();
    GRef<GADictNativeImp> second = doc.AddDirect<GADictNativeImp>();
    first->Put("A", GAObject(doc.AddDirect<GANumberNativeImp>(1.0).Get()));
    first->Put("B", GAObject(doc.AddDirect<GANumberNativeImp>(2.0).Get()));
    second->Put("B", GAObject(doc.AddDirect<GANumberNativeImp>(2.0).Get()));
    second->Put("A", GAObject(doc.AddDirect<GANumberNativeImp>(1.0).Get()));
    GAHashContext a;
    GAHashContext b;
    first->AccumulateHash(a);
    second->AccumulateHash(b);
    EXPECT_EQ(a.seed, b.seed);
    GRef<GADictNativeImp> third = doc.AddDirect<GADictNativeImp>();
    third->Put("A", GAObject(doc.AddDirect<GANumberNativeImp>(2.0).Get()));
    third->Put("B", GAObject(doc.AddDirect<GANumberNativeImp>(1.0).Get()));
    GAHashContext c;
    third->AccumulateHash(c);
    EXPECT_NE(a.seed, c.seed);

    GANativeIndirectReference ref(GAObjectID(12, 0));
    GAHashContext d;
    d.seed = 77;
    ref.AccumulateHash(d);
    EXPECT_EQ(d.seed, 77u);
    ASSERT_EQ(d.pending.GetCount(), 1);
    EXPECT_EQ(d.pending[0], GAObjectID(12, 0));
}

TEST(GANativeObjects, IteratorRemovalAndDanglingElements) {
    TestDocument doc;
    auto* holder = doc.AddIndirect<GAArrayNativeImp>(2);
    for (int i = 0; i < 4; ++i) holder->Append(GAObject(doc.AddDirect<GANumberNativeImp>(i).Get()));
    {
        GAArrayIteratorNativeImp forward(*holder, false);
        GAObject value;
        ASSERT_TRUE(forward.Next(value));
        ASSERT_TRUE(forward.Next(value));
        holder->Remove(1);
        ASSERT_TRUE(forward.Next(value));
        EXPECT_EQ(GANumber(value).GetInt(), 2);
    }
    {
        GAArrayIteratorNativeImp backward(*holder, true);
        GAObject value;
        ASSERT_TRUE(backward.Next(value));
        holder->Remove(2);
        ASSERT_TRUE(backward.Next(value));
        EXPECT_EQ(GANumber(value).GetInt(), 2);
    }
    holder->AppendRaw(new GANativeIndirectReference(GAObjectID(50, 0)));
    holder->ClearModified();
    doc.modified = false;
    GAArrayIteratorNativeImp walk(*holder, false);
    GAObject value;
    while (walk.Next(value)) {
    }
    EXPECT_EQ(holder->GetRaw(holder->GetCount() - 1)->GetType(), kGANullType);
    EXPECT_TRUE(holder->IsModifiedMarked());
    EXPECT_TRUE(doc.modified);
}

TEST(GANativeObjects, DetachedObjectsRaise1000102) {
    GRef<GADictNativeImp> kept;
    {
        TestDocument doc;
        kept = GRef<GADictNativeImp>(doc.AddIndirect<GADictNativeImp>(4));
    }
    EXPECT_EQ(CodeOf([&] { kept->Put("A", GANull()); }), 1000102);
    EXPECT_EQ(CodeOf([&] { kept->GetDoc(); }), 1000102);
    EXPECT_EQ(CodeOf([&] { kept->GetCreationState(); }), 1000102);
    EXPECT_EQ(CodeOf([&] { kept->GetByteOffset(); }), 1000102);
    GADictNativeImp direct;
    EXPECT_EQ(CodeOf([&] { direct.GetByteOffset(); }), 1000106);
}

TEST(GANativeObjects, SetCompressedMarksOnlyAChange) {
    TestDocument doc;
    auto* object = doc.AddIndirect<GADictNativeImp>(6);
    object->SetCompressed(false);
    EXPECT_FALSE(doc.modified);
    EXPECT_FALSE(object->IsModifiedMarked());
    object->SetCompressed(true);
    EXPECT_TRUE(doc.modified);
    EXPECT_TRUE(object->IsModifiedMarked());
    EXPECT_TRUE(object->IsCompressed());
    EXPECT_TRUE(object->IsCompressedInFile());
}

// A file-backed number is an integer within 1e-10 of its 64-bit truncation.
TEST(GANativeObjects, NumbersCountAsIntegersNearTheirTruncation) {
    EXPECT_EQ(GANumberNativeImp(2.9).GetInt(), 2);
    EXPECT_EQ(GANumberNativeImp(-2.9).GetInt(), -2);
    const struct {
        double value;
        bool integer;
    } cases[] = {
        {3.00000000001, true},
        {-3.00000000001, true},
        {3.0001, false},
        // Below 3 by as little: its truncation is 2.
        {2.99999999999, false},
        {-0.0, true},
        {4294967296.0, true},
        {-9223372036854775808.0, true},
        {9223372036854775808.0, false},
        {1e300, false},
        {std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(GANumberNativeImp(c.value).IsInteger(), c.integer) << c.value;
    GANameNativeImp name(GBuffer("Type"));
    EXPECT_FALSE(name.IsEqual(GBuffer("Type ")));
}
