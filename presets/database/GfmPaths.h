#pragma once

#include <string>

class GBuffer;
class GPathName;

// How the preset layer tells paths apart: the read-only set, and the lookups
// of the database built on it, compare through these two functions only.
//
// The decision is made once per platform. Linux file systems tell letter
// case apart ("Proof.xml" and "proof.xml" are two files), so here paths are
// equal only when their normalised native bytes are equal: with case, and
// without composing or decomposing names. Systems whose usual volumes ignore
// case (macOS, Windows) compare without case, as GPathName::IsEqual does.
namespace GfmPaths {

// True on platforms whose paths compare without regard to case.
bool IgnoresCase();
bool IsEqual(const GPathName& a, const GPathName& b);
// path equals folder or lies below it (folder followed by '/' is a prefix).
bool IsInside(const GPathName& path, const GPathName& folder);
// A key under which equal paths meet in hash maps.
std::string Key(const GPathName& path);
// A folder, links followed, from one status call: for tests that run over
// every item of a tree.
bool IsFolder(const GPathName& path);
// Puts bytes into file whole (the base library's safe save), so a failed
// write leaves the old content; false on failure.
bool ReplaceFileContent(const GPathName& file, const GBuffer& bytes);

}  // namespace GfmPaths
