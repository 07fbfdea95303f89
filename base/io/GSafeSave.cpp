#include "base/io/GSafeSave.h"

#include "base/core/GBuffer.h"
#include "base/io/GFileSystem.h"
#include "base/io/GOutStream.h"
#include "base/io/GPathName.h"
#include "base/platform/PUNIXSafeSave.h"

namespace {

PUNIXSafeSave::Options OptionsFor(GSafeSave::Folders folders) {
    PUNIXSafeSave::Options options;
    options.makeFolders = folders == GSafeSave::kMakeFolders;
    return options;
}

// The pieces a producer writes, handed on to the new file.
class PieceStream final : public GOutStream {
public:
    explicit PieceStream(const PUNIXSafeSave::PieceWriter& w) : write(w) {}
    int32_t Write(const GBuffer& data) override {
        write(data.GetData(), static_cast<size_t>(data.GetLength()));
        return data.GetLength();
    }

private:
    const PUNIXSafeSave::PieceWriter& write;
};

}  // namespace

void GSafeSave::WriteFile(const GPathName& target, const GBuffer& bytes, Folders folders) {
    GFileSystem::CheckAbsolute(target);
    PUNIXSafeSave::WriteFile(target.GetNativeBytes(), bytes, OptionsFor(folders));
}

void GSafeSave::WriteFile(const GPathName& target, const std::function<void(GOutStream&)>& produce,
                          Folders folders) {
    GFileSystem::CheckAbsolute(target);
    PUNIXSafeSave::WriteFile(
        target.GetNativeBytes(),
        [&produce](const PUNIXSafeSave::PieceWriter& write) {
            PieceStream stream(write);
            produce(stream);
        },
        OptionsFor(folders));
}
