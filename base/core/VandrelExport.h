#pragma once

// Marks a class or function of the library's host interface. The library is
// built with hidden visibility; only what carries this mark is exported.
#define VANDREL_EXPORT __attribute__((visibility("default")))
