#include "fonts/objects/GFLib.h"

#include <memory>

#include "base/startup/GBaseLib.h"
#include "base/startup/GStartCount.h"
#include "fonts/encodings/GFEncodingBaseSymbol.h"
#include "fonts/encodings/GFEncodingBaseZapfDingbats.h"
#include "fonts/encodings/GFEncodingSimple.h"
#include "fonts/encodings/GFParsedStreamManagerStack.h"
#include "fonts/objects/GFMessages.h"
#include "fonts/objects/GFType1FamilyNames.h"

namespace {

GStartCount& Starts() {
    static GStartCount starts;
    return starts;
}

void ReleaseEncodings() {
    GFEncodingSimple::ReleaseMacRomanEncodingTT();
    GFEncodingSimple::SetZapfDingbatsEncoding(nullptr);
    GFEncodingSimple::SetSymbolEncoding(nullptr);
}

bool Start() {
    GBaseLib::Initialize();
    try {
        GFMessage::Register();
        GFEncodingSimple::SetSymbolEncoding(GRef<GSimpleEncoding>(new GFEncodingBaseSymbol).Get());
        GFEncodingSimple::SetZapfDingbatsEncoding(
            GRef<GSimpleEncoding>(new GFEncodingBaseZapfDingbats).Get());
        GFEncodingSimple::CreateMacRomanEncodingTT();
        GFParsedStreamManagerStack::Initialize();
        auto names = std::make_unique<GSet<GBuffer>>();
        GFType1FamilyNames::Fill(*names);
        GFType1FamilyNames::SetInstalled(std::move(names));
    } catch (...) {
        ReleaseEncodings();
        GBaseLib::Terminate();
        throw;
    }
    return true;
}

void Stop() {
    GFType1FamilyNames::SetInstalled(nullptr);
    GFParsedStreamManagerStack::Terminate();
    ReleaseEncodings();
    GBaseLib::Terminate();
}

}  // namespace

bool GFLib::Initialize() { return Starts().Start(&Start); }

void GFLib::Terminate() { Starts().Stop(&Stop); }

int32_t GFLib::GetStartCount() { return Starts().Count(); }
