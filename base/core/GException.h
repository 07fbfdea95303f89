#pragma once

#include <cstdint>
#include <new>

// Root of the base library's and the PDF engine's exceptions. Every exception
// carries a numeric message code whose English text lives in the message
// table.
class GException {
public:
    GException();
    explicit GException(int32_t code);
    GException(const GException& other);
    GException& operator=(const GException& other) = default;
    virtual ~GException();

    virtual int32_t GetCode() const;

protected:
    int32_t code;
};

// An exception that carries nothing but its code.
class GSimpleException : public GException {
public:
    explicit GSimpleException(int32_t code) : GException(code) {}
};

// Thrown when memory is exhausted; also a std::bad_alloc so that either kind of
// handler catches it. Never captures a context.
class GMemoryException : public GException, public std::bad_alloc {
public:
    GMemoryException();
    const char* what() const noexcept override;
};

namespace GExceptionCode {
constexpr int32_t kGeneral = 2450;
constexpr int32_t kOutOfMemory = 2451;
constexpr int32_t kMutexLock = 40202;
constexpr int32_t kMutexUnlock = 40203;
constexpr int32_t kMutexCreate = 40204;
constexpr int32_t kBufferTooLong = 40290;
}  // namespace GExceptionCode
