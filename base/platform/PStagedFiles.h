#pragma once

#include <string>

// The names of the files the library stages for a while (a save's private
// copy, an update being made, a new document's file, a store's overflow), so
// that those a killed process left behind can be told from everything else
// and removed once their process is gone.
//
// A staged name is one of the library's prefixes, the tag of the process
// that made it ("<pid>-<start>-<host>", the start in the kernel's clock
// ticks since the boot, so that a later process given the same id is told
// apart, and the host eight hex digits of the machine's name and the
// process's pid namespace, so that a folder shared with other machines or
// containers keeps their files), '_' and a unique part of letters and digits.
// A live process's files always carry its own tag, so they are never taken
// for a dead one's; a dead process whose id and start a live one happens to
// share keeps its files until that one ends too, and so do those of another
// machine or pid namespace.
//
// Native paths are the system-call form (UTF-8). Safe on any thread; nothing
// here throws but std::bad_alloc.
namespace PStagedFiles {

// The start of a staged name of this process: prefix (one of the library's,
// below) followed by the tag and '_'.
std::string NameStart(const char* prefix);

// Whether name is a staged name whose process is gone.
bool IsLeftover(const std::string& name);

// Removes the leftovers in the folder that are regular files of the current
// user; an interrupted append's journal there undoes its append first (see
// PUNIXSafeSave::Append). Every other item stays.
void Sweep(const std::string& nativeFolder);

// The library's staged-name prefixes.
extern const char* const kSaveCopy;        // a whole-file save beside its target
extern const char* const kUpdate;          // an incremental update beside its target
extern const char* const kTempUpdate;      // the same in the temporary folder
extern const char* const kXRefUpdate;      // an update's overflow store
extern const char* const kNewDocument;     // a new document's file
extern const char* const kLinearizedSave;  // the placed objects of a linearized save

}  // namespace PStagedFiles
