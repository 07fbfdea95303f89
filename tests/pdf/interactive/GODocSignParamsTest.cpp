/*
 * The tests give GODocSignParams a password allocator that copies out the bytes of a block at the
 * moment it is handed back, so a test can still check after the release that they were
 * overwritten. SetUp empties the shared ledger and installs the allocator before a test body makes
 * its first params object; TearDown uninstalls it and expects no block left over. The last test
 * does without passwords' contents and follows a logger through a move to its deletion.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/io/GPathName.h"
#include "pdf/interactive/GODocSignParams.h"

namespace {

// Remembers what every password block held when it was given back.
struct SecretLedger {
    // Size of each block still out, keyed by address. Release erases the entry, so whatever
    // remains after a test is a leak.
    std::map<const unsigned char*, size_t> live;
    std::vector<std::string> released;

    static SecretLedger& Get() {
        static SecretLedger ledger;
        return ledger;
    }
    static unsigned char* Allocate(size_t size) {
        auto* block = new unsigned char[size];
        Get().live[block] = size;
        return block;
    }
    static void Release(unsigned char* block, size_t size) {
        // The copy has to come before delete[], as the bytes may not be read afterwards. Passing
        // the size keeps zero bytes in the string instead of ending it at the first one.
        Get().released.emplace_back(reinterpret_cast<const char*>(block), size);
        Get().live.erase(block);
        delete[] block;
    }
};

const GODocSignParams::SecretAllocator kLedger{&SecretLedger::Allocate, &SecretLedger::Release};

class GODocSignParamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The ledger is a function static and outlives each test, so entries of the previous test
        // would otherwise count here.
        SecretLedger::Get() = SecretLedger();
        GODocSignParams::SetSecretAllocatorForTesting(&kLedger);
    }
    void TearDown() override {
        GODocSignParams::SetSecretAllocatorForTesting(nullptr);
        EXPECT_TRUE(SecretLedger::Get().live.empty()) << "a password block was never given back";
    }
    static std::string Text(const GBuffer& bytes) { return std::string(bytes.GetData(), bytes.GetLength()); }
};

struct Logger : GODocSignParams::ErrorLogger {
    explicit Logger(std::vector<GString>& heard, bool* deleted = nullptr) : heard(heard), deleted(deleted) {}
    ~Logger() override {
        if (deleted) *deleted = true;
    }
    void ReportError(const GString& message) override { heard.push_back(message); }
    std::vector<GString>& heard;
    bool* deleted;
};

TEST_F(GODocSignParamsTest, EveryWayAPasswordGoesOverwritesItsBlockFirst) {
    // Both passwords used below, "secret" and "second", have six characters, so one constant fits
    // every block; a block of another length would fail the comparison too.
    const std::string zeros(6, '\0');
    struct Case {
        const char* what;
        void (*run)();
    };
    const Case cases[] = {
        {"destruction", [] { GODocSignParams params(GString("Sig1"), GPathName(), GBuffer("secret")); }},
        {"a new key file",
         [] {
             GODocSignParams params(GString("Sig1"), GPathName(), GBuffer("secret"));
             params.SetKeyFile(GPathName(), GBuffer("second"));
             // Only the block of "secret" is back at this point. The one of "second" follows when
             // params leaves the scope, and the loop below checks both.
             EXPECT_EQ(SecretLedger::Get().released.size(), 1u);
         }},
        {"clearing",
         [] {
             GODocSignParams params(GString("Sig1"), GPathName(), GBuffer("secret"));
             params.ClearPassword();
             EXPECT_FALSE(params.HasPassword());
             EXPECT_EQ(params.GetKeyPassword().GetLength(), 0);
         }},
        {"a move over it",
         [] {
             GODocSignParams params(GString("Sig1"), GPathName(), GBuffer("secret"));
             params = GODocSignParams(GString("Sig2"), GPathName(), GBuffer("second"));
             // One release, not two: the temporary passed its block on, so its destruction gives
             // nothing back.
             EXPECT_EQ(SecretLedger::Get().released.size(), 1u);
         }},
    };
    for (const Case& c : cases) {
        SecretLedger::Get().released.clear();
        c.run();
        ASSERT_FALSE(SecretLedger::Get().released.empty()) << c.what;
        for (const std::string& block : SecretLedger::Get().released)
            EXPECT_EQ(block, zeros) << c.what << ": the bytes were not overwritten";
    }
}

TEST_F(GODocSignParamsTest, AMoveTakesTheOneBlockAlong) {
    GODocSignParams first(GString("Sig1"), GPathName(), GBuffer("secret"));
    const char* block = first.GetKeyPassword().GetData();
    GODocSignParams second(std::move(first));
    EXPECT_FALSE(first.HasPassword());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    // Comparing addresses, not text, is what tells a handed-over block from an equal copy.
    EXPECT_EQ(second.GetKeyPassword().GetData(), block) << "no copy of the password";
    EXPECT_EQ(Text(second.GetKeyPassword()), "secret");
    EXPECT_EQ(SecretLedger::Get().live.size(), 1u);
    EXPECT_EQ(second.GetFieldName(), GString("Sig1"));
}

TEST_F(GODocSignParamsTest, TheLoggerHearsReportsOnlyWhileSetAndGoesWithItsLastHolder) {
    std::vector<GString> heard;
    bool deleted = false;
    GODocSignParams none;
    none.ReportError(GString("nobody hears this"));
    {
        GODocSignParams params(GString("Sig1"), GPathName(), GBuffer("pw"));
        // The shared_ptr is a temporary, so params holds the only reference. The move passes it to
        // moved, where setting nullptr ends it.
        params.SetErrorLogger(std::make_shared<Logger>(heard, &deleted));
        params.ReportError(GString("first"));
        GODocSignParams moved(std::move(params));
        moved.ReportError(GString("second"));
        moved.SetErrorLogger(nullptr);
        EXPECT_TRUE(deleted) << "dropping the last reference deletes the logger";
        moved.ReportError(GString("ignored"));
    }
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], GString("first"));
    EXPECT_EQ(heard[1], GString("second"));
}

}  // namespace
