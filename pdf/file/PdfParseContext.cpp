#include "pdf/file/PdfParseContext.h"

#include <memory>

#include "base/io/GPartialInStream.h"
#include "pdf/file/GAFileErrors.h"
#include "pdf/file/GANativeObjectBuilder.h"
#include "pdf/file/PdfObjectParser.h"
#include "pdf/objects/GAErrorCodes.h"

namespace {

std::unique_ptr<PdfParseContext>& Current() {
    thread_local std::unique_ptr<PdfParseContext> context;
    return context;
}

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
    context.result = builder.Parse(input);
    context.created = builder.GetCreatedCount();
    return context.result;
}

int32_t PdfObjectParser::GetCreatedCount(const PdfParseContext& context) { return context.created; }

std::unique_ptr<GInStream> PdfObjectParser::NewStreamData(const PdfParseContext& context, int32_t position) {
    if (!context.input) GAThrowFileError(GAExceptionCode::kParserError);
    return std::make_unique<GPartialInStream>(*context.input, static_cast<int64_t>(position), -1);
}

void PdfObjectParser::SetContext(PdfParseContext* context) { Current().reset(context); }

PdfParseContext* PdfObjectParser::GetContext() { return Current().get(); }
