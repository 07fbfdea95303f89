#pragma once

#include <cstdint>
#include <functional>

#include "base/core/GException.h"

namespace testsupport {

// The message code of the GException f throws; 0 when it throws none.
inline int32_t CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const GException& e) {
        return e.GetCode();
    }
    return 0;
}

}  // namespace testsupport
