#include "base/io/GOutStream.h"

GOutStream::~GOutStream() = default;

int64_t GOutStream::Skip(int64_t) { return 0; }

void GOutStream::Reset() {}

void GOutStream::Flush() {}
