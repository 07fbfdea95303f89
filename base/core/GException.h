#pragma once

#include <cstdint>
#include <memory>
#include <new>

class GString;
class GLocalizedString;

// Root of the base library's and the PDF engine's exceptions. Every exception
// carries a numeric message code whose English text lives in the message
// table, and the message of the innermost context record that the building
// thread had pushed (see GExceptionContext); only that one record is kept.
class GException {
public:
    // Code 2450.
    GException();
    explicit GException(int32_t code);
    // Copies the code; the context is captured afresh on the copying thread.
    GException(const GException& other);
    // Copies code and context.
    GException& operator=(const GException& other);
    virtual ~GException();

    // A message with the code as its string id.
    virtual GLocalizedString GetMessage() const;
    // The context, ": " and the message; the message alone without context.
    virtual GLocalizedString GetFullMessage() const;
    virtual int32_t GetCode() const;

    // The two messages resolved in the current language.
    GString GetMessageText() const;
    GString GetFullMessageText() const;

    bool HasContext() const { return context != nullptr; }

    // Registers the English message table under "enUS"; the base library's
    // start calls it once the string tables exist.
    static void RegisterMessages();

protected:
    int32_t code;
    // Null when the thread had no context record.
    std::unique_ptr<GLocalizedString> context;

private:
    void CaptureContext();
};

// An exception that carries nothing but its code.
class GSimpleException : public GException {
public:
    explicit GSimpleException(int32_t code) : GException(code) {}
};

// An exception whose message, when it has a text, is that literal text
// whatever the code.
class GCustomException : public GException {
public:
    explicit GCustomException(int32_t code);
    GCustomException(int32_t code, const GString& text);
    GCustomException(const GCustomException& other);
    GCustomException& operator=(const GCustomException& other);
    ~GCustomException() override;

    GLocalizedString GetMessage() const override;

    // Null when the exception has no text.
    const GString* GetCustomText() const { return customText.get(); }

protected:
    std::unique_ptr<GString> customText;
};

// Thrown when the user cancels through a progress center; code 2459.
class GAbortException : public GException {
public:
    GAbortException();
};

// Thrown when memory is exhausted; also a std::bad_alloc so that either kind of
// handler catches it. Never captures a context.
class GMemoryException : public GException, public std::bad_alloc {
public:
    GMemoryException();
    const char* what() const noexcept override;
};

// Only inside a catch block: why the exception being handled failed, as the
// end of a log line or an error text: " (" + the cause + ")", the cause being
// a GException's code and full message ("40074: ..."), a standard
// exception's what(), or "unknown error". A handler that turns a failure
// into a log line or an error text appends it, so that a host can tell a
// lock conflict from a full disk.
GString GCurrentExceptionCause();
// The same cause alone, without the parentheses.
GString GCurrentExceptionText();
