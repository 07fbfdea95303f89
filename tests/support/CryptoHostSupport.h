#pragma once

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// What the host's default libcrypto context holds, for the tests that the
// library leaves it alone.
namespace cryptohost {

// The names of the providers loaded in the default context, sorted. Asking
// activates libcrypto's fallback ("default") when nothing was loaded yet, as
// any first fetch would.
inline std::vector<std::string> DefaultProviders() {
    std::vector<std::string> names;
    OSSL_PROVIDER_do_all(
        nullptr,
        [](OSSL_PROVIDER* provider, void* into) {
            static_cast<std::vector<std::string>*>(into)->push_back(OSSL_PROVIDER_get0_name(provider));
            return 1;
        },
        &names);
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string Joined(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& name : names) all += (all.empty() ? "" : ",") + name;
    return all;
}

// Runs in a process of its own: loads only the "null" provider into the
// default context, which then offers no algorithm at all, runs check (which
// answers what failed, empty when nothing did) and exits with 0 when check
// found nothing and the default context still holds "null" alone.
[[noreturn]] inline void RunWithEmptyDefaultContext(const std::function<std::string()>& check) {
    OSSL_PROVIDER* null = OSSL_PROVIDER_load(nullptr, "null");
    EVP_MD* fallback = EVP_MD_fetch(nullptr, "SHA2-256", nullptr);
    std::string failures;
    if (!null || fallback) failures = "the default context offered algorithms before the test\n";
    EVP_MD_free(fallback);
    if (failures.empty()) failures = check();
    const std::string providers = Joined(DefaultProviders());
    if (providers != "null") failures += "the default context holds " + providers + "\n";
    if (OSSL_PROVIDER_available(nullptr, "legacy"))
        failures += "legacy is available in the default context\n";
    std::fputs(failures.c_str(), stderr);
    std::exit(failures.empty() ? 0 : 1);
}

}  // namespace cryptohost

// Runs check (a std::string() callable) as RunWithEmptyDefaultContext does,
// in a new process of this test program, so that nothing an earlier test did
// to the default context counts.
#define CRYPTOHOST_EXPECT_PASSES_WITH_EMPTY_DEFAULT_CONTEXT(check)                                    \
    do {                                                                                              \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                               \
        EXPECT_EXIT(::cryptohost::RunWithEmptyDefaultContext(check), testing::ExitedWithCode(0), ""); \
    } while (0)
