#pragma once

// The inline images' fuzz entry. The first byte chooses the form of the
// input:
// - even: the rest is content; every inline image it holds is asked its
//   size, depth, colour space (abbreviations, Indexed arrays, a name of the
//   fixed ColorSpace resources) and Decode;
// - odd: bytes 1 to 6 make the dictionary of one inline image (width and
//   height 1 to 64, depth 1, 2, 4, 8 or 16, the colour space, a Decode
//   array, a filter) and the rest is its data, encoded by that filter.
// Each image whose geometry reads then goes through a source, a chain (the
// JPEG 2000 grey curves, or none) and a sink, read in pieces of fuzzed
// size. The sink never delivers more than the rows of what the chain
// delivers, and
// an 8- or 16-bit image with its default Decode comes out as it went in.
// The engine must run.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FactoryDocFuzzEntries.h"
#include "base/core/GException.h"
#include "base/io/GInStream.h"
#include "base/io/GMemoryInStream.h"
#include "base/io/GStreamUtils.h"
#include "pdf/content/GOContentElements.h"
#include "pdf/content/GOContentInterpreter.h"
#include "pdf/document/GOPageContent.h"
#include "pdf/filters/GADocFactory.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAString.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "pdf/resources/GOImageFilterSink.h"
#include "pdf/resources/GOImageFilterSource.h"
#include "pdf/resources/GOJPXGrey17Filters.h"
#include "pdf/resources/GOResourceManager.h"

namespace vandrelfuzz {

namespace inlineimage {

// Beyond this many samples an image is not run through a chain.
constexpr int64_t kMaxSamples = 1 << 18;

// Runs the image through a chain; false when a property fails.
inline bool RunChain(GOInlineImage& image, int32_t chain, int32_t piece) {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
    int32_t components = 0;
    bool plain = false;
    int64_t expected = 0;
    std::string decoded;
    try {
        image.GetSize(width, height);
        bits = image.GetBitsPerComponent();
        components = image.GetComponentCount();
        if (components < 1 || int64_t(width) * height * components > kMaxSamples) return true;
        GArray<double> decode;
        const bool stored = image.GetDecode(decode);
        GOColorSpaceResource* space = image.GetColorSpace();
        plain = !stored && (bits == 8 || bits == 16) && !image.IsImageMask() && space != nullptr &&
                space->GetFamily() != GOColorSpaceResource::kIndexed && space->IsUniform();
        expected = (int64_t(width) * components * bits + 7) / 8 * height;
        std::unique_ptr<GInStream> data = image.GetDataStream(true);
        GBuffer all;
        GStreamUtils::ReadAll(*data, all);
        decoded.assign(all.GetData(), size_t(all.GetLength()));
    } catch (const GException&) {
        return true;
    }
    std::string out;
    try {
        std::unique_ptr<GOImageFilter> filter = std::make_unique<GOImageFilterSource>(image, true);
        if (chain == 1) filter = std::make_unique<GOJPXGrey17CreateDataFilter>(std::move(filter));
        if (chain == 2) filter = std::make_unique<GOJPXGrey17SetDataFilter>(std::move(filter));
        // The rows of what the chain delivers (an Indexed image delivers
        // colours of its base space).
        int32_t w = 0;
        int32_t h = 0;
        filter->GetSize(w, h);
        const int64_t delivered =
            (int64_t(w) * filter->GetComponentCount() * filter->GetBitsPerComponent() + 7) / 8 * h;
        if (!plain) expected = delivered;
        if (delivered != expected) return false;
        GOImageFilterSink sink(std::move(filter));
        GBuffer part;
        for (int32_t n; (n = sink.Read(part, piece)) > 0;) {
            if (n > piece) return false;
            out.append(part.GetData(), size_t(n));
            if (static_cast<int64_t>(out.size()) > expected) return false;
        }
    } catch (const GException&) {
        return true;
    }
    if (plain && chain == 0 && static_cast<int64_t>(decoded.size()) >= expected &&
        out != decoded.substr(0, size_t(expected)))
        return false;
    return true;
}

inline std::string Number(int value) { return std::to_string(value); }

// One inline image's content from the header bytes and the data.
inline std::string MakeImage(const uint8_t* header, const std::string& samples) {
    static const char* const kSpaces[] = {"/G",
                                          "/RGB",
                                          "/CMYK",
                                          "/DeviceGray",
                                          "/CS0",
                                          "/CS1",
                                          "[/I /G 3 <00406080>]",
                                          "[/Indexed /RGB 1 <ff000000ff00>]"};
    static const int kBits[] = {1, 2, 4, 8, 16};
    const int width = 1 + header[0] % 64;
    const int height = 1 + header[1] % 64;
    const int bits = kBits[header[2] % 5];
    const bool mask = header[3] % 9 == 8;
    std::string dict = "BI /W " + Number(width) + " /H " + Number(height);
    if (mask) {
        dict += " /IM true";
    } else {
        dict += std::string(" /CS ") + kSpaces[header[3] % 8] + " /BPC " + Number(bits);
    }
    switch (header[4] % 4) {
        case 1:
            dict += " /D [1 0 1 0 1 0 1 0]";
            break;
        case 2:
            dict += " /D [0 " + Number(header[4]) + " 0.5 0.25]";
            break;
        case 3:
            dict += " /Decode [0 1]";
            break;
        default:
            break;
    }
    GArray<GAFilter> filters;
    switch (header[5] % 5) {
        case 1:
            dict += " /F /AHx";
            filters.Append(GAFilters::MakeASCIIHex());
            break;
        case 2:
            dict += " /F /A85";
            filters.Append(GAFilters::MakeASCII85());
            break;
        case 3:
            dict += " /F /Fl";
            filters.Append(GAFilters::MakeFlate(1, 1, 1, 8));
            break;
        case 4:
            dict += " /F /RL";
            filters.Append(GAFilters::MakeRunLength());
            break;
        default:
            break;
    }
    std::string data = samples;
    if (!filters.IsEmpty()) {
        const GBuffer bytes(samples.data(), static_cast<int>(samples.size()));
        GMemoryInStream source(bytes);
        std::unique_ptr<GInStream> encoder = GADocFactory::ChainEncodeFilters(source, filters);
        GBuffer encoded;
        GStreamUtils::ReadAll(*encoder, encoded);
        data.assign(encoded.GetData(), size_t(encoded.GetLength()));
    }
    // The length keeps an EI inside the data from ending it.
    return dict + " /L " + Number(static_cast<int>(data.size())) + " ID " + data + " EI";
}

class Fixture {
public:
    Fixture() {
        GADoc& d = doc.doc;
        GADict dict(d, kGADirect);
        GADict spaces(d, kGADirect);
        GAArray indexed(d, kGADirect);
        indexed.Append(GAName(d, GBuffer("Indexed"), kGADirect));
        indexed.Append(GAName(d, GBuffer("DeviceCMYK"), kGADirect));
        indexed.Append(GANumber(d, kGADirect, 1));
        indexed.Append(GAString(d, GBuffer("abcdefgh"), kGADirect));
        spaces.Put(GName("CS0"), indexed);
        GAArray lab(d, kGADirect);
        lab.Append(GAName(d, GBuffer("Lab"), kGADirect));
        GADict labDict(d, kGADirect);
        GAArray white(d, kGADirect);
        for (double v : {0.95, 1.0, 1.09}) white.Append(GANumber(d, kGADirect, v));
        labDict.Put(GName("WhitePoint"), white);
        lab.Append(labDict);
        spaces.Put(GName("CS1"), lab);
        dict.Put(GName("ColorSpace"), spaces);
        resources = std::make_unique<GOResourceManager>(dict);
    }

    bool Run(const std::string& text, int32_t chain, int32_t piece) {
        GOPageContent content;
        try {
            GOContentInterpreter interpreter;
            interpreter.Interpret({GBuffer(text.data(), static_cast<int>(text.size()))}, resources.get(),
                                  &content, 65536);
        } catch (const GException&) {
        }
        for (int32_t i = 0; i < content.GetCount(); ++i) {
            auto* image = dynamic_cast<GOInlineImage*>(content.GetObject(i));
            if (image != nullptr && !RunChain(*image, chain, piece)) return false;
        }
        return true;
    }

private:
    FactoryDoc doc;
    std::unique_ptr<GOResourceManager> resources;
};

}  // namespace inlineimage

inline bool FuzzInlineImage(const uint8_t* data, size_t size) {
    if (size < 8) return true;
    const int32_t chain = data[0] / 2 % 3;
    const int32_t piece = 1 + data[1] % 97;
    inlineimage::Fixture fixture;
    if (data[0] % 2 == 0) {
        return fixture.Run(std::string(reinterpret_cast<const char*>(data + 2), size - 2), chain, piece);
    }
    const std::string samples(reinterpret_cast<const char*>(data + 8), size - 8);
    return fixture.Run(inlineimage::MakeImage(data + 2, samples), chain, piece);
}

}  // namespace vandrelfuzz
