#pragma once

#include "base/core/GBuffer.h"

class GOAnnotation;

// The highlight mode H of links and widgets: a name held as its bytes.
namespace GOAnnotHighlight {

// mode := "I", then the bytes of H when there is one (true); an H that is
// no name gives the wrong-type error.
bool Get(const GOAnnotation& annotation, GBuffer& mode);
// H := the name, announced as an edit of H.
void Set(GOAnnotation& annotation, const GBuffer& mode);

}  // namespace GOAnnotHighlight
