#include "pdf/file/PdfParseContext.h"

#include <atomic>
#include <limits>
#include <memory>

#include "base/io/GPartialInStream.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GANativeObjectBuilder.h"
#include "pdf/file/PdfObjectParser.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAErrorCodes.h"
#include "pdf/objects/GAObjectNativeImp.h"

namespace {

std::unique_ptr<PdfParseContext>& Current() {
    thread_local std::unique_ptr<PdfParseContext> context;
    return context;
}

std::atomic<PdfStreamMaker> streamMaker{nullptr};

}  // namespace

GAObject PdfObjectParser::Parse(PdfParseContext& context, GInStream* input) {
    context.result = GAObject();
    context.created = 0;
    context.input = input;
    struct Clear {
        PdfParseContext& c;
        ~Clear() { c.input = nullptr; }
    } clear{context};
    GANativeObjectBuilder builder;
    GAObject result = builder.Parse(input);
    if (builder.IsStream()) {
        const PdfStreamMaker maker = streamMaker.load(std::memory_order_acquire);
        if (!maker || builder.GetStreamStart() > std::numeric_limits<int32_t>::max())
            GAThrowFileError(GAExceptionCode::kParserError);
        result =
            maker(GADict(result), NewStreamData(context, static_cast<int32_t>(builder.GetStreamStart())));
    }
    if (builder.HasIdentity()) {
        GAObjectNativeImp* native = GAObjectNativeImp::From(result.GetImp());
        if (!native) GAThrowFileError(GAExceptionCode::kParserError);
        // The plain key of an object read from a file: indirect, unmarked.
        GAObjectID key;
        key.key = builder.GetNumber();
        key.generation = builder.GetGeneration();
        native->SetObjectKey(key);
    }
    context.result = result;
    context.created = builder.GetCreatedCount();
    return context.result;
}

int32_t PdfObjectParser::GetCreatedCount(const PdfParseContext& context) { return context.created; }

std::unique_ptr<GPartialInStream> PdfObjectParser::NewStreamData(const PdfParseContext& context,
                                                                 int32_t position) {
    if (!context.input) GAThrowFileError(GAExceptionCode::kParserError);
    return std::make_unique<GPartialInStream>(*context.input, static_cast<int64_t>(position), -1);
}

void PdfObjectParser::SetContext(PdfParseContext* context) { Current().reset(context); }

PdfParseContext* PdfObjectParser::GetContext() { return Current().get(); }

void PdfObjectParser::SetStreamMaker(PdfStreamMaker maker) {
    streamMaker.store(maker, std::memory_order_release);
}
