#pragma once

#include <cstddef>

// The operator names of PostScript calculator functions (type 4), filled by
// the engine's start and cleared by its stop.
class GOCalculatorNames {
public:
    static void Fill();
    static void Clear();
    // Empty until filled.
    static size_t Count();
    // The index of name in the table, or -1.
    static int Find(const char* name);
};
