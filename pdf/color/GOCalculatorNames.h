#pragma once

#include <cstddef>

// The 42 operator words of PostScript calculator functions (type 4), each
// standing at its operator code: "and" 0 ... "false" 41. Filled by the
// engine's start and cleared by its stop; a program compiled while the
// table is empty fails on its first operator word.
class GOCalculatorNames {
public:
    static void Fill();
    static void Clear();
    // Empty until filled.
    static size_t Count();
    // The code of name in the table, or -1.
    static int Find(const char* name);
    static int Find(const char* name, size_t length);
    // The word of a code; null outside the table or while it is empty.
    static const char* Name(int code);
};
