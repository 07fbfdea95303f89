#pragma once

#include <cstdint>

class GString;
template <class T>
class GArray;

// Mounts network shares ("smb://server/share", "nfs://...") without any
// user interaction; the system picks the mount folder. The credentials travel
// apart from the address, never inside it. The default on this platform
// mounts nothing: user mounts need privileges or a desktop session's mount
// daemon, which a server process cannot count on. A host that can mount
// installs its own service.
class PNetworkMounts {
public:
    static constexpr int32_t kNotAvailable = -1;

    virtual ~PNetworkMounts();

    // 0 when the share is mounted; otherwise an error code, with a text
    // describing it in errorText (may stay empty).
    virtual int32_t Mount(const GString& url, const GString& user, const GString& password,
                          GString& errorText) = 0;

    // The remounting addresses of the mounted network volumes; by default
    // those of the file-system layer. Throws the base library's exception
    // when the volumes cannot be read.
    virtual void GetRemountURLs(GArray<GString>& urls);

    // The installed service, the default one until another is installed.
    static PNetworkMounts& Get();
    // The service stays the caller's; null installs the default again.
    static void Install(PNetworkMounts* service);
};
