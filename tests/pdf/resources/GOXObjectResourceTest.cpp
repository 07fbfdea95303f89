#include <gtest/gtest.h>

#include <memory>

#include "base/core/GBuffer.h"
#include "base/core/GName.h"
#include "base/io/GInStream.h"
#include "pdf/content/GOCloneStrategy.h"
#include "pdf/document/GODocument.h"
#include "pdf/filters/GAFilters.h"
#include "pdf/objects/GAException.h"
#include "pdf/objects/GAFilter.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/objects/GAStream.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/resources/GOFormResource.h"
#include "pdf/resources/GOObjectFactory.h"
#include "pdf/resources/GOXObjectResource.h"
#include "support/PdfDocumentTestSupport.h"

namespace {

class GOXObjectResourceTest : public PdfDocumentTest {
protected:
    GOXObjectResourceTest() : PdfDocumentTest("vandrel-xobject") {}

    // An indirect stream of doc with Subtype PS and the bytes, Flate-encoded.
    GAStream PostScript(const GADoc& doc, const char* bytes) {
        GADict dict(doc, kGADirect);
        dict.Put(GName("Subtype"), GAName(doc, GBuffer("PS"), kGADirect));
        GArray<GAFilter> filters;
        filters.Append(GAFilters::MakeFlate(1, 1, 1, 8));
        return GAStream(doc, dict, GBuffer(bytes), filters, false);
    }

    static GBuffer ReadAll(GInStream& in) {
        GBuffer all;
        GBuffer piece;
        while (in.Read(piece, 7) > 0) all += piece;
        return all;
    }
};

TEST_F(GOXObjectResourceTest, NewResourceIsAnEmptyXObjectStreamOfTheDocument) {
    GRef<GOXObjectResource> resource = GMakeRef<GOXObjectResource>(Doc());
    const GAStream stream = resource->GetStream();
    EXPECT_TRUE(stream.GetDoc().IsSame(Doc()));
    EXPECT_EQ(GAName(stream.GetDict().Get(GName("Type"))).GetBytes(), GBuffer("XObject"));
    EXPECT_FALSE(stream.GetDict().Has(GName("Subtype")));
    std::unique_ptr<GInStream> data = resource->GetDataStream();
    GBuffer out;
    EXPECT_EQ(data->Read(out, 16), -1);
    EXPECT_FALSE(resource->IsImage());
}

TEST_F(GOXObjectResourceTest, KindsLengthAndDecodedData) {
    const GAStream stream = PostScript(Doc(), "0 0 moveto 10 10 lineto stroke");
    GRef<GOXObjectResource> resource = GMakeRef<GOXObjectResource>(stream);
    const GOObjectKindSet& kinds = resource->GetKindSet();
    EXPECT_TRUE(kinds.Contains(GOObjectKind::kObject));
    EXPECT_TRUE(kinds.Contains(GOObjectKind::kResource));
    EXPECT_TRUE(kinds.Contains(GOObjectKind::kXObjectResource));
    EXPECT_FALSE(kinds.Contains(GOObjectKind::kImageResource));
    std::unique_ptr<GInStream> data = resource->GetDataStream();
    EXPECT_EQ(ReadAll(*data), GBuffer("0 0 moveto 10 10 lineto stroke"));
    // Length is what is stored: the encoded bytes.
    GADict dict = stream.GetDict();
    dict.Put(GName("Length"), GANumber(Doc(), kGADirect, 17));
    EXPECT_EQ(resource->GetLength(), 17);
    dict.Put(GName("Length"), GAName(Doc(), GBuffer("x"), kGADirect));
    EXPECT_THROW(resource->GetLength(), GAException);
    // Not a stream.
    EXPECT_THROW(GOXObjectResource(GADict(Doc(), kGADirect)), GAException);
}

TEST_F(GOXObjectResourceTest, CloneIntoAnotherDocumentIsKeptByTheFactory) {
    const GAStream stream = PostScript(Doc(), "showpage");
    GRef<GOXObjectResource> resource = GMakeRef<GOXObjectResource>(stream);
    GODocument target;
    GOCloneStrategyDeepRes deep(target.GetGADoc());
    GRef<GOXObjectResource> copy(static_cast<GOXObjectResource*>(resource->Clone(&deep)));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), resource.Get());
    EXPECT_TRUE(copy->GetStream().GetDoc().IsSame(target.GetGADoc()));
    EXPECT_EQ(Factory().GetResource(copy->GetObject()).Get(), copy.Get());
    std::unique_ptr<GInStream> data = copy->GetDataStream();
    EXPECT_EQ(ReadAll(*data), GBuffer("showpage"));
    // A shallow clone shares the stream and is not entered.
    GOCloneStrategyShallow shallow;
    GRef<GOXObjectResource> same(static_cast<GOXObjectResource*>(resource->Clone(&shallow)));
    EXPECT_TRUE(same->GetObject().IsSame(stream));
    EXPECT_TRUE(GOXObjectResource(stream).GetKindSet().Contains(GOObjectKind::kXObjectResource));
}

TEST_F(GOXObjectResourceTest, FormIsAnXObjectResource) {
    GADict dict(Doc(), kGADirect);
    dict.Put(GName("Subtype"), GAName(Doc(), GBuffer("Form"), kGADirect));
    const GAStream stream(Doc(), dict, GBuffer("q Q"), GArray<GAFilter>(), false);
    GRef<GOFormResource> form = Factory().GetFormResource(stream);
    GOXObjectResource* base = form.Get();
    EXPECT_TRUE(base->GetKindSet().Contains(GOObjectKind::kFormResource));
    std::unique_ptr<GInStream> data = base->GetDataStream();
    EXPECT_EQ(ReadAll(*data), GBuffer("q Q"));
}

}  // namespace
