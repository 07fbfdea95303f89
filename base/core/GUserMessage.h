#pragma once

#include <cstdint>

class GBuffer;
class GPathName;
class GString;
template <class T>
class GArray;

// How the engine talks to the user. The engine has no user interface: the
// default object answers every request at once with a fixed result, and an
// application with a user interface installs its own. Only ShowError is
// called by the library; the other requests are there for an application's
// own object, which overrides what it needs.
class GUserMessage {
public:
    GUserMessage() = default;
    GUserMessage(const GUserMessage&) = delete;
    GUserMessage& operator=(const GUserMessage&) = delete;

    // Default: 1.
    virtual int32_t Request1(const GString& title, const GString& message);
    // Default: nothing.
    virtual void Request2(const GString& title, const GString& message);
    // Default: nothing.
    virtual void ShowError(const GString& title, const GString& message);
    // Default: 1.
    virtual int32_t Request4(const GString& title, const GString& message);
    virtual int32_t Request5(const GString& title, const GString& message);
    virtual int32_t Request6(const GString& title, const GString& message);
    virtual int32_t Request7(const GString& title, const GString& message);
    // Default: paths emptied, 1.
    virtual int32_t Request8(int32_t first, int32_t second, GArray<GPathName>& paths);
    virtual int32_t Request9(int32_t first, int32_t second, GArray<GPathName>& paths);
    // Default: 0.
    virtual int32_t Request10(const GString& title, const GString& message);
    virtual int32_t Request11(const GString& title, const GString& message);
    virtual int32_t Request12(const GString& title, const GString& message);
    // Default: bytes emptied, 0.
    virtual int32_t Request13(int32_t first, int32_t second, GBuffer& bytes);
    // Default: text emptied, 0.
    virtual int32_t Request14(int32_t first, int32_t second, GString& text);

    virtual ~GUserMessage();

    // The installed object; a default one is made on first need.
    static GUserMessage* GetInstance();
    // Installs object (or null, after which a default is made again when
    // needed) and deletes the one installed before. Install before the
    // engine runs on several threads.
    static void SetInstance(GUserMessage* object);
    // True while no application object is installed.
    static bool IsNoneInstalled();
};
