#pragma once

class GBuffer;

// The SASLprep profile (RFC 4013) of stringprep (RFC 3454) on host-order
// UTF-16 text (a trailing odd byte is ignored): maps, normalises to NFKC,
// rejects prohibited characters (unassigned ones too when asked) and applies
// the bidirectional rules. Works on code points: a surrogate pair is one
// character, a lone surrogate is prohibited. True with out holding the
// prepared text; false with out untouched. An empty input gives true and
// leaves out as it was.
bool GSASLPrep(const GBuffer& in, GBuffer& out, bool prohibitUnassigned);
