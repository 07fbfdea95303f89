#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class GFFileManager;
class GFParsedStreamManager;

// The process-wide owner of the font file managers through which the PDF
// font resources find installed fonts and predefined CMaps: a stack of
// parsed-stream managers, each over a file manager of its own, on the font
// engine's stack (whose lock guards every change). The start pushes the
// installed fonts' manager (fontconfig's font folders and poppler-data's
// CMaps); a further file manager pushed over it is searched first, together
// with those below it unless it stands alone.
//
// Initialize and Release are counted: the first start makes the instance,
// the last stop destroys it. The managers handed out are shared and outlive
// a pop; GetFileManagerAt's answer lives while its manager stays pushed.
class GOFontFileManager {
public:
    static void Initialize();
    static void Release();
    // The instance; null before the first start and after the last stop.
    static GOFontFileManager* Get();
    static bool Exists() { return Get() != nullptr; }

    // The top manager, or the default manager (it finds nothing) while the
    // stack is empty.
    std::shared_ptr<GFParsedStreamManager> GetParsedStreamManager() const;
    // The manager at index (0 at the bottom); the default manager outside.
    std::shared_ptr<GFParsedStreamManager> GetParsedStreamManagerAt(int32_t index) const;
    // The file manager pushed at index; outside the stack, the default file
    // manager, which knows no file.
    GFFileManager& GetFileManagerAt(int32_t index) const;
    int32_t GetDepth() const;

    // Pushes a files manager over files: alone when standalone or the stack
    // is empty, else combined with (and searched before) the manager below.
    void PushFileManager(std::unique_ptr<GFFileManager> files, bool standalone);
    // Removes the top manager; nothing when the stack is empty.
    void PopFileManager();
    // The files manager at index (inside a combined manager, its own) takes
    // files over and empties its cache; nothing for null files or an index
    // outside the stack.
    void ReplaceFileManagerAt(std::unique_ptr<GFFileManager> files, int32_t index);

    GOFontFileManager(const GOFontFileManager&) = delete;
    GOFontFileManager& operator=(const GOFontFileManager&) = delete;

private:
    friend struct GOFontFileManagerDeleter;
    GOFontFileManager();
    ~GOFontFileManager();

    std::unique_ptr<GFFileManager> defaultFiles;
    std::shared_ptr<GFParsedStreamManager> defaultManager;
    // One per push, in stack order; each belongs to its files manager.
    std::vector<GFFileManager*> files;
};
