#pragma once

#include <cstdint>

#include "pdf/document/GOSimpleException.h"

namespace resourcetest {

// The code a call raises as GOSimpleException; 0 when it raises none.
template <class F>
int32_t CodeOf(F&& call) {
    try {
        call();
    } catch (const GOSimpleException& e) {
        return e.GetCode();
    }
    return 0;
}

}  // namespace resourcetest
