#pragma once

namespace Orvanta {

// Keeps the base library started while it lives. Starts and stops of all
// guards are serialised by one process-wide mutex; the library counts nested
// starts itself. Read started before using the library.
class BasicFrameworkSafeInitializer {
public:
    BasicFrameworkSafeInitializer();
    virtual ~BasicFrameworkSafeInitializer();
    BasicFrameworkSafeInitializer(const BasicFrameworkSafeInitializer&) = delete;
    BasicFrameworkSafeInitializer& operator=(const BasicFrameworkSafeInitializer&) = delete;

    bool started;
};

}  // namespace Orvanta
