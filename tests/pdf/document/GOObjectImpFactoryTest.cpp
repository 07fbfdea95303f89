/*
 * Checks the lifetime of the process-wide object factory: it is created on first request, dropped
 * when the library terminates, and replaceable through SetInstance. The holder passed in either
 * adopts the factory or merely refers to it, and a counter raised in the destructor shows which of
 * the two happened.
 */
#include <gtest/gtest.h>

#include "pdf/document/GODocument.h"
#include "pdf/document/GOObjectImpFactory.h"
#include "pdf/engine/GOLib.h"

namespace {

using Holder = GMaybeOwned<GOObjectImpFactory>;

// A factory that notes its deletion.
class CountingFactory : public GONativeObjectImpFactory {
public:
    explicit CountingFactory(int& deleted) : deleted(deleted) {}
    ~CountingFactory() override { ++deleted; }

private:
    int& deleted;
};

TEST(GOObjectImpFactory, IsMadeOnFirstUseAndReleasedAtTheStop) {
    ASSERT_TRUE(GOLib::Initialize());
    GOObjectImpFactory* first = GOObjectImpFactory::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GOObjectImpFactory::GetInstance(), first);
    EXPECT_NE(first->GetDigitalSignatureSupport(), nullptr);
    {
        // The inner block ends the document before the library is terminated.
        GODocument doc;
        ASSERT_NE(doc.GetImp(), nullptr);
        EXPECT_EQ(doc.GetImp()->GetDocument(), &doc);
    }
    GOLib::Terminate();
    EXPECT_FALSE(GOObjectImpFactory::HasInstance());
}

TEST(GOObjectImpFactory, SetInstanceDeletesOnlyWhatItOwns) {
    // Declared before the borrowed factory so that it outlives it, since that destructor still
    // raises the counter when the test ends.
    int deleted = 0;
    auto* owned = new CountingFactory(deleted);
    GOObjectImpFactory::SetInstance(Holder::Adopt(owned));
    EXPECT_EQ(GOObjectImpFactory::GetInstance(), owned);
    // The same pointer again: only the ownership moves.
    GOObjectImpFactory::SetInstance(Holder(*owned));
    EXPECT_EQ(deleted, 0);
    // Adopting the same pointer gives the ownership back, so the next replacement deletes it and
    // the count becomes 1.
    GOObjectImpFactory::SetInstance(Holder::Adopt(owned));
    CountingFactory borrowed(deleted);
    GOObjectImpFactory::SetInstance(Holder(borrowed));
    EXPECT_EQ(deleted, 1);
    // A borrowed factory survives its removal.
    GOObjectImpFactory::SetInstance(Holder());
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(GOObjectImpFactory::HasInstance());
}

}  // namespace
