#pragma once

#include "base/core/GBuffer.h"
#include "base/core/GString.h"
#include "base/io/GPathName.h"
#include "base/pki/GTrustStore.h"

// The audit trail's credentials a host gives through the workflow core, for
// the whole process and whether or not the core layer runs: the layer signs
// with them while its own folder is unset. Every call may run on any thread
// (one lock). The password is kept masked by a random pad of its length and
// unmasked only into the copy a signing takes; a replaced one is wiped.
class GpwHostSigningSettings {
public:
    struct Values {
        GPathName folder;
        GString fileNames[2];  // the workflow's key, the proof-of-preflight key
        GBuffer password;
        GTrustStore trust;
    };

    // Takes the values, wiping the password handed in.
    static void Set(Values& values);
    static void Reset();

    // The folder joined with the file name; empty while either is unset.
    static GPathName GetKeyFile(int index);
    static GBuffer GetPassword();
    static GTrustStore GetTrust();
};
