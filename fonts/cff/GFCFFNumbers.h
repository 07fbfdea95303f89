#pragma once

#include <cstdint>

class GBuffer;
template <class T>
class GArray;

// The number codecs of CFF data: unsigned big-endian values (INDEX counts
// and offsets, charset and FDSelect fields) and the operand numbers of DICTs
// (integers of 1, 2, 3 and 5 bytes, nibble-coded reals). Stateless; any
// thread. The Get operations leave their outputs alone on failure, except
// GFCFFGetReal. Numbers read are never wrapped: an operand whose value does
// not fit the integer asked for does not decode as one.

// The unsigned value of size bytes (1 to 4); 0 for any other size.
uint32_t GFCFFReadOffset(const uint8_t* bytes, uint8_t size);
// Appends value as size big-endian bytes (leading zeros beyond 8); false,
// and nothing appended, when it does not fit in size bytes.
bool GFCFFAppendBigEndian(GBuffer& out, uint64_t value, uint8_t size);
bool GFCFFWriteBigEndian(uint8_t* dst, uint64_t value, uint8_t size);

// The DICT integer of exactly size bytes (1, 2, 3 or 5); false, nothing
// written, when the value lies outside that form.
bool GFCFFEncodeInteger(uint8_t* dst, int32_t value, uint8_t size);
// The shortest DICT integer; the size it takes.
bool GFCFFEncodeShortestInteger(uint8_t* dst, int32_t value);
int32_t GFCFFGetIntegerSize(int32_t value);
bool GFCFFAppendInteger(GBuffer& out, int32_t value);
// An integer operand when the value is a 32-bit integer, else a real with at
// most six decimals and no exponent; false for values that are not finite.
bool GFCFFAppendReal(GBuffer& out, double value);

// The length of the operand at p and its value; -1 when no valid operand
// starts there before end. Reals read their exponent (E and E-).
int32_t GFCFFDecodeOperand(const uint8_t* p, const uint8_t* end, double& value);
// The length of the operand at pos, or -1; kind 1 integer, 2 real, 0 none.
int32_t GFCFFGetOperandLength(const GBuffer& data, int32_t pos, int32_t* kind);
int32_t GFCFFGetOperandKind(const GBuffer& data);
// The whole buffer is exactly one operand (two for the pair), truncated
// toward zero.
bool GFCFFGetInteger(const GBuffer& data, int32_t& value);
bool GFCFFGetReal(const GBuffer& data, double& value);
bool GFCFFGetIntegerPair(const GBuffer& data, int32_t& first, int32_t& second);
// Every operand from the start until one does not decode (as a 32-bit
// integer, truncated toward zero); the number of bytes left undecoded.
int32_t GFCFFGetIntegerArray(const GBuffer& data, GArray<int32_t>& values);
