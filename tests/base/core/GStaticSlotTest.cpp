#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "base/core/GStaticSlot.h"

namespace {

class Counted {
public:
    virtual ~Counted() = default;
};

class Derived : public Counted {
public:
    explicit Derived(int& deletions) : deletions(deletions) {}
    ~Derived() override { ++deletions; }
    int& deletions;
};

TEST(GStaticSlotTest, DeletesWhatItHoldsAtItsEndAndNothingBefore) {
    int deletions = 0;
    auto* first = new Derived(deletions);
    auto* second = new Derived(deletions);
    {
        GStaticSlot<Counted> slot;
        EXPECT_EQ(slot.load(), nullptr);
        slot = first;
        EXPECT_EQ(static_cast<Counted*>(slot), first);
        EXPECT_EQ(slot.exchange(second), first);  // handed back, not deleted
        Counted* expected = first;
        EXPECT_FALSE(slot.compare_exchange_strong(expected, nullptr));
        EXPECT_EQ(expected, second);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);  // the second, through the base's destructor
    delete first;
}

class Announced {
public:
    explicit Announced(const char* name) : name(name) {}
    ~Announced() { std::fprintf(stderr, "deleted %s\n", name); }
    const char* name;
};

constinit GStaticSlot<Announced> gInstalled;

template <int N>
Announced* MadeOnFirstUse(const char* name) {
    static GStaticSlot<Announced> slot(new Announced(name));
    return slot.load();
}

// A slot at namespace scope is built at load; slots in functions are built
// at their first use: at exit the later ones go first.
TEST(GStaticSlotTest, ExitEndsSlotsInTheReverseOrderOfTheirBuilding) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            gInstalled = new Announced("installed");
            MadeOnFirstUse<1>("first");
            MadeOnFirstUse<2>("second");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "deleted second\ndeleted first\n(.*\n)*deleted installed\n");
}

}  // namespace
