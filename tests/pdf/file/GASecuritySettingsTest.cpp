/*
 * Pins down how GASecuritySettings turns its small level numbers into the values of an Encrypt
 * dictionary: version, revision, key length in bytes and permission bits. The tests build settings
 * from literal levels and compare the answers with tables. Zero in a field stands for no change,
 * which is why default settings must leave permissions as they were.
 */
#include <gtest/gtest.h>

#include "pdf/file/GASecuritySettings.h"

namespace {

// Counts bits from 1, as the PDF standard does: Bit(3) is 4.
constexpr uint32_t Bit(int n) { return 1u << (n - 1); }

}  // namespace

TEST(GASecuritySettings, UnchangedOnlyWhenAllZero) {
    EXPECT_TRUE(GASecuritySettings().IsUnchanged());
    EXPECT_TRUE(GASecuritySettings(0, 0, 0, 0, 0).IsUnchanged());
    for (int field = 0; field < 5; ++field) {
        // A fresh object per pass, so a single field differs from zero and IsUnchanged has to look
        // at that one.
        GASecuritySettings s;
        if (field == 0) s.SetEncryptionLevel(1);
        if (field == 1) s.SetPrinting(1);
        if (field == 2) s.SetChanges(1);
        if (field == 3) s.SetCopying(1);
        if (field == 4) s.SetMetadata(1);
        EXPECT_FALSE(s.IsUnchanged()) << field;
    }
    // The constructor takes changes before printing.
    GASecuritySettings s(3, 5, 2, 1, 2);
    EXPECT_EQ(s.GetEncryptionLevel(), 3);
    EXPECT_EQ(s.GetChanges(), 5);
    EXPECT_EQ(s.GetPrinting(), 2);
    EXPECT_EQ(s.GetCopying(), 1);
    EXPECT_EQ(s.GetMetadata(), 2);
}

TEST(GASecuritySettings, LevelsChooseVersionRevisionAndKey) {
    struct Case {
        // Level 2 depends on metadata: with 2 it moves from V 2, R 3 to V 4, R 4, since leaving
        // metadata in the clear needs crypt filters.
        int level, metadata, v, r, key;
        bool filters;
    } cases[] = {
        {1, 0, 1, 2, 5, false}, {2, 1, 2, 3, 16, false}, {2, 2, 4, 4, 16, true},
        {3, 0, 4, 4, 16, true}, {4, 0, 5, 6, 32, true},  {0, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        GASecuritySettings s(c.level, 0, 0, 0, c.metadata);
        EXPECT_EQ(s.GetVersion(), c.v) << c.level;
        EXPECT_EQ(s.GetRevision(), c.r) << c.level;
        EXPECT_EQ(s.GetKeyLength(), c.key) << c.level;
        EXPECT_EQ(s.UsesCryptFilters(), c.filters) << c.level;
    }
}

TEST(GASecuritySettings, PermissionBits) {
    const uint32_t all = 0xFFFFFFFCu;
    struct Case {
        int changes, printing, copying, revision;
        // The expected value drops the cleared bits, then adds the set ones. Printing 3 at
        // revision 2 clears bits 3 and 12 and restores bit 3, giving 0xFFFFF7FC; at revision 3
        // both come back.
        uint32_t cleared, set;
    } cases[] = {
        {0, 3, 0, 2, Bit(3) | Bit(12), Bit(3)},
        {0, 3, 0, 3, Bit(3) | Bit(12), Bit(3) | Bit(12)},
        {0, 1, 0, 3, Bit(3) | Bit(12), 0},
        {4, 0, 0, 2, Bit(4) | Bit(6) | Bit(9) | Bit(11), Bit(4)},
        {4, 0, 0, 3, Bit(4) | Bit(6) | Bit(9) | Bit(11), 0},
        {2, 0, 0, 2, Bit(4) | Bit(6) | Bit(9) | Bit(11), 0},
        {2, 0, 0, 3, Bit(4) | Bit(6) | Bit(9) | Bit(11), Bit(11)},
        {5, 0, 0, 3, Bit(4) | Bit(6) | Bit(9) | Bit(11), Bit(6) | Bit(9)},
        {6, 0, 0, 3, Bit(4) | Bit(6) | Bit(9) | Bit(11), Bit(4) | Bit(6) | Bit(9)},
        {0, 0, 2, 3, Bit(5) | Bit(10), Bit(5) | Bit(10)},
        {0, 0, 3, 2, Bit(5) | Bit(10), 0},
    };
    for (const auto& c : cases) {
        // The level stays 1 in all rows: the mapping follows the revision passed in, not the
        // level.
        GASecuritySettings s(1, c.changes, c.printing, c.copying, 0);
        EXPECT_EQ(s.ApplyPermissions(all, c.revision), (all & ~c.cleared) | c.set)
            << c.changes << " " << c.printing << " " << c.copying << " " << c.revision;
    }
    EXPECT_EQ(GASecuritySettings().ApplyPermissions(all, 4), all);
}
