#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Writing files and folders below a folder, whatever links or renames
// happen meanwhile: the walk goes by folder descriptors one name at a time
// and follows no link, neither on the way nor at the file. Names are single
// components (no "/"), never empty, "." or "..". One file is open at a
// time; one thread at a time.
class PUNIXBeneathWriter {
public:
    enum class Outcome { kDone, kLink, kFailed };

    PUNIXBeneathWriter() = default;
    // An open file is removed.
    ~PUNIXBeneathWriter();
    PUNIXBeneathWriter(const PUNIXBeneathWriter&) = delete;
    PUNIXBeneathWriter& operator=(const PUNIXBeneathWriter&) = delete;

    // The folder below which names are taken, by its native path (a folder
    // the caller trusts, links in it followed); false when it cannot be
    // opened as a folder.
    bool Open(const std::string& root);
    // Permission bits that every file and last folder made from now on gain
    // (less nothing: the caller takes the umask off).
    void SetAddedPermissions(uint32_t bits) { added = bits & 07777; }

    // The folders of the steps, each made (0777 less the umask) when missing.
    // kLink when a step is a symbolic link.
    Outcome MakeFolders(const std::vector<std::string>& steps);
    // Opens for writing the file named by the last step, in the folders of
    // the steps before it (made as needed): made 0666 less the umask when
    // missing, emptied when there; an existing file that its owner may not
    // write gets that right. kLink when a step or the file is a symbolic
    // link; kFailed when the file is no regular file or cannot be opened.
    Outcome OpenFile(const std::vector<std::string>& steps);
    // Appends to the open file.
    bool Write(const char* bytes, size_t length);
    // Closes the open file: its times become modified (seconds since the
    // epoch) when given, its permission bits mode when given, and the added
    // bits join them. False, and the file removed, when the close fails.
    bool CloseFile(std::optional<int64_t> modified, std::optional<uint32_t> mode);
    // Closes and removes the open file.
    void RemoveFile();

private:
    // The folder of the first count steps, made as needed, open in folder.
    Outcome Walk(const std::vector<std::string>& steps, size_t count);
    void CloseFolder();

    int root = -1;
    int folder = -1;  // the open file's folder, or the last walked
    int file = -1;
    std::string name;  // the open file's
    uint32_t added = 0;
};
