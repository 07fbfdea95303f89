#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "base/core/GXmpToolkit.h"

namespace KP2 {

// The failures of the version-2 certification data, one numbering for the
// family (KP2ErrorCodes.h). Callers catch the base and log what().
class Exception : public std::exception {
public:
    explicit Exception(int32_t code) : code(code) {}
    int32_t GetCode() const noexcept { return code; }

private:
    int32_t code;
};

// Codes 0 to 8, each with a fixed text.
class SimpleException : public Exception {
public:
    explicit SimpleException(int32_t code) : Exception(code) {}
    const char* what() const noexcept override;
};

// Codes 9 to 14: a fixed prefix and the property's name or path. Another
// code has an empty text but keeps the name.
class PropertyException : public Exception {
public:
    PropertyException(int32_t code, const std::string& propertyName);
    const char* what() const noexcept override { return message.c_str(); }
    const std::string& GetPropertyName() const noexcept { return propertyName; }

private:
    std::string propertyName;
    std::string message;
};

// Code 15: a failure of the XMP toolkit, with its error kept.
class XMPException : public Exception {
public:
    explicit XMPException(const GXmpError& error);
    const char* what() const noexcept override { return message.c_str(); }
    const GXmpError& GetXMPError() const noexcept { return error; }

private:
    GXmpError error;
    std::string message;
};

// The tag in lower case, with a two-letter second subtag in upper case
// ("EN-us" gives "en-US"; "x-default" and "en-u" stay).
std::string NormalizeLanguage(const std::string& tag);
std::string NormalizeLanguage(const char* tag);

}  // namespace KP2
