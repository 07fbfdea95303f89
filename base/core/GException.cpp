#include "base/core/GException.h"

GException::GException() : code(GExceptionCode::kGeneral) {}

GException::GException(int32_t c) : code(c) {}

GException::GException(const GException& other) : code(other.code) {}

GException::~GException() = default;

int32_t GException::GetCode() const { return code; }

GMemoryException::GMemoryException() : GException(GExceptionCode::kOutOfMemory) {}

const char* GMemoryException::what() const noexcept { return std::bad_alloc::what(); }
