#pragma once

#include <memory>

#include "base/core/GException.h"
#include "base/io/GFileSystem.h"
#include "base/io/GPathName.h"
#include "presets/database/GfmFile.h"

// The preset file that holds and owns one XML preset of class P (a
// GxfXmlPreset with a default constructor) over a path.
template <class P>
class GxfXmlPresetFile : public GfmFile {
public:
    // Unless doNotLoad is set, reads the file; exceptions of the read pass.
    // Made without reading, it holds a new, empty preset.
    GxfXmlPresetFile(const GPathName& path, bool doNotLoad) : GfmFile(path), preset(std::make_unique<P>()) {
        if (!doNotLoad) preset->LoadFromFile(path);
    }

    const GfmFileProperties& GetProperties() const override { return *preset; }
    GfmFileProperties& GetProperties() override { return *preset; }
    bool IsValid() const override { return preset->IsValid(); }

    // False without writing when the preset is not valid, and on a
    // GException; otherwise the parent folder is made when missing, the
    // preset written and its modified flag cleared.
    bool Save() override {
        if (!preset->IsValid()) return false;
        try {
            const GPathName parent = path.GetParent();
            if (!GFileSystem::FolderExists(parent)) GFileSystem::CreateFolder(parent);
            preset->SaveToFile(path);
            preset->SetModified(false);
        } catch (const GException&) {
            return false;
        }
        return true;
    }

    P& GetPreset() { return *preset; }
    const P& GetPreset() const { return *preset; }

private:
    std::unique_ptr<P> preset;
};
