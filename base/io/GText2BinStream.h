#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GMaybeOwned.h"
#include "base/io/GOutStream.h"

class GEncoding;
class GString;

// Writes text as bytes of one encoding to another output stream: the writer
// behind the base library's text files. Lines end as the platform's do (a
// single CR here). UTF-16 output starts with the byte-order mark of the host's
// order (FF FE on this platform). Nothing is held back: every call writes at
// once, and characters the encoding lacks become its substitutes.
class GText2BinStream : public GOutStream {
public:
    // Borrows target; the caller keeps it alive. Writes the byte-order mark
    // when the encoding is UTF-16. Throws GSimpleException 2450 for a null
    // encoding.
    GText2BinStream(GOutStream& target, GEncoding* encoding);
    // Takes over a heap target; deleted with this stream.
    GText2BinStream(std::unique_ptr<GOutStream> adopted, GEncoding* encoding);
    ~GText2BinStream() override;

    // Passes the bytes on unchanged.
    int32_t Write(const GBuffer& data) override;
    void Flush() override;

    // From here on text goes out in encoding; with writeMark, UTF-16 gets its
    // byte-order mark written at once.
    void SetEncoding(GEncoding* encoding, bool writeMark);
    void WriteText(const GString& text);
    void WriteCString(const char* text);
    // The text in double quotes: tab as \t, CR, LF, CR LF and LF CR each as
    // \n, and the quote and backslash escaped with a backslash.
    void WriteQuoted(const GString& text);
    void WriteNewLine();

private:
    GEncoding* encoding;
    GMaybeOwned<GOutStream> target;
    bool writeCR;
    bool writeLF;
    GBuffer crBytes;
    GBuffer lfBytes;
    GBuffer quoteBytes;
};
