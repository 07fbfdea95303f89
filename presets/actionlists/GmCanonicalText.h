#pragma once

class GAObject;
class GBuffer;

// Appends the canonical text of a PDF object to out, the form that profile
// fingerprints are taken of, kept as the sibling preflight product writes
// it: null "null", booleans "true" or "false", a number as its 64-bit
// integer (no fraction), a name or a string as its bytes, an array as its
// elements in order, a dictionary as its entries sorted by key bytes (key,
// then value), a stream as its decoded data; nothing separates the parts.
//
// It is no change test: texts of different objects can be equal (0.5 and
// 0.9 both give "0"). A cyclic or too deep graph adds nothing below the
// repeated or too deep object; a text beyond 256 MiB, or a walk of more
// than 4 Mi objects (shared ones count at each place), throws
// GSimpleException 40290.
void GmAppendCanonicalText(const GAObject& object, GBuffer& out);
