#pragma once

#include <cstdint>

// The XMP toolkit (exempi) as the engine uses it. The engine's start arms it
// and its stop disarms it; between them the toolkit starts at the first
// Require (the first XMP object), so that a process that never reads
// metadata never starts the toolkit. exempi's start starts the metadata
// core and the file handlers together, and the toolkit counts its starts:
// a start that others (the start-up) hold as well stays theirs.
//
// All operations are safe from any thread.
class GOXMPToolkit {
public:
    // The engine's start step: arms the first-use start; true.
    static bool Initialize();
    // The engine's stop step: stops the toolkit when it was started on the
    // engine's behalf (1119502 when that fails) and disarms.
    static void Terminate();
    // Starts the toolkit when the engine is started and it is not yet
    // (1119501 when it does not start); nothing outside the engine's start.
    static void Require();
    // True while the toolkit is started on the engine's behalf.
    static bool IsStarted();

    // The start itself, whether armed or not: the toolkit, then the four
    // namespaces it does not know by itself ("pdfvtid:", "xml:", "pdfe:",
    // "pdfuaid:"). When a step fails the toolkit is stopped again and
    // GOSimpleException 1119501 raised. Nothing when started already.
    static void Start();
    // The stop: the toolkit's stop, once per Start; 1119502 when it fails.
    static void Stop();

    // Test seam: makes one step of the toolkit fail.
    enum Fault : int32_t { kNoFault, kStartFails, kRegisterFails, kStopFails };
    // With kRegisterFails, the namespace of that index (0 to 3) fails.
    static void SetFault(Fault fault, int32_t namespaceIndex = 0);
};
