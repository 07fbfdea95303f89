#pragma once

#include <cstdint>

// Number of slots for a hash table that is to hold n entries: the smallest
// size of a fixed series of primes above 4n/3, and 7 for small tables. Past the
// last prime the size doubles. Throws GMemoryException when the size would not
// fit in a signed 32-bit count.
int32_t GHashTableSize(int64_t n);
