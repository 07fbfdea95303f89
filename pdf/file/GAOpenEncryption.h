#pragma once

#include <memory>

class GADict;
class GAObjectLoader;
class GAStdSecurityHandler;
class GBuffer;

// The security handler of a file whose trailer names an Encrypt dictionary
// (direct or indirect), opened with the password and installed on the
// loader; null, and nothing installed, for a file without one. A value of
// the wrong kind in the dictionary or the trailer's ID throws GAExLowLevel
// 1000124; the handler's failures (1000123 for a wrong password) pass on.
std::unique_ptr<GAStdSecurityHandler> GAOpenEncryption(const GADict& trailer, GAObjectLoader& loader,
                                                       const GBuffer& password);
