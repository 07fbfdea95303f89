#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"

class GInStream;

// Steps that streams over a source share: the filters of the PDF engine and
// the cipher streams.
namespace GStreamSteps {

// Appends to out from source until out has grown by n bytes or the source
// ends; a short read is never taken for the end. Returns the count appended.
int32_t AppendFull(GInStream& source, GBuffer& out, int32_t n);

// Makes out at least need bytes long, content kept, growing it by doubling
// but not beyond cap (nor below need); returns its bytes for writing.
char* Grow(GBuffer& out, int64_t need, int64_t cap);

// Starts a read: out is emptied and takes over what pending held.
void TakePending(GBuffer& pending, GBuffer& out);
// Ends a read: bytes of out beyond max move to pending; the count delivered,
// or -1 when out is empty.
int32_t HoldBack(GBuffer& out, int32_t max, GBuffer& pending);

// A clone of the source a stream reads from in clone; false when the source
// cannot be cloned (clone null, or null for no source).
bool CloneSource(const GMaybeOwned<GInStream>& source, std::unique_ptr<GInStream>& clone);

}  // namespace GStreamSteps
