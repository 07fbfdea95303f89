#pragma once

// The source tree the tests read their fixtures from, and the seed corpus of
// the fuzz targets in it, as the build was configured. They come from one
// source the build writes, not from every compile line, so that clones at
// other paths share the compiled tests through the compiler cache.
namespace testpaths {

const char* SourceDir();
const char* FuzzCorpus();

}  // namespace testpaths
