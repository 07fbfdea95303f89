#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <latch>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/core/GMatrix.h"
#include "base/core/GNumericHelpers.h"
#include "base/core/GRect.h"
#include "pdf/content/GOContainer.h"
#include "pdf/content/GOContent.h"
#include "pdf/content/GOContentObject.h"
#include "pdf/document/GODocument.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOPage.h"
#include "pdf/document/GOSimpleException.h"
#include "pdf/interactive/GOAnnotation.h"
#include "pdf/objects/GAArray.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAName.h"
#include "pdf/objects/GANumber.h"
#include "pdf/processing/GOInvertMatrix.h"
#include "pdf/processing/GOObjectKindSet.h"
#include "pdf/processing/GOProcessingStrategy.h"
#include "pdf/processing/GOTraversalContext.h"
#include "pdf/processing/GOVDefault.h"
#include "pdf/resources/GOColorSpaceResource.h"
#include "support/ClassicPdf.h"
#include "support/ExceptionTestSupport.h"
#include "support/PdfDocTestSupport.h"

namespace {

using Context = GOTraversalContext;

// Compares in two halves because GAlmostEqual takes three pairs a call. It serves matrices that
// come out of arithmetic; where the context should answer an untouched matrix the tests use exact
// equality instead.
bool Near(const GMatrix& m, const GMatrix& n) {
    return GAlmostEqual(false, m.a, m.b, m.c, n.a, n.b, n.c, 1e-9) &&
           GAlmostEqual(false, m.d, m.e, m.f, n.d, n.e, n.f, 1e-9);
}

// Each argument is evaluated once and copied, so a query is not repeated for the failure text. The
// do/while makes the macro one statement. The arguments must not mention variables named got or
// want, since the macro's own locals would hide them.
#define EXPECT_MATRIX(actual, expected)                                                                     \
    do {                                                                                                    \
        const GMatrix got = (actual), want = (expected);                                                    \
        EXPECT_TRUE(Near(got, want)) << "[" << got.a << " " << got.b << " " << got.c << " " << got.d << " " \
                                     << got.e << " " << got.f << "]";                                       \
    } while (0)

// A container whose matrices and box the test sets; kind 74 for a tiling
// pattern's space.
class Container : public GOContainer {
public:
    // The flag changes the kind set alone. The matrices start as default matrices and there is no
    // box, so a test sets just the values it is about.
    explicit Container(bool tiling = false) : tiling(tiling) {}
    GOContent* GetContent() override { return nullptr; }
    // With no resource manager a pushed form has no default colour spaces to offer, which the
    // device space case depends on.
    GOResourceManager* GetResourceManager() override { return nullptr; }
    void Process(GOVisitor*) override {}
    const GOObjectKindSet& GetKindSet() const override {
        // The set is returned by reference, so the combined one has to live beyond the call; a
        // function static is built once and shared by the tiling containers. The base version is
        // called by its qualified name, as an unqualified call would come back here through the
        // virtual and recurse.
        static const GOObjectKindSet tilingKinds =
            GOContainer::GetKindSet() | GOObjectKindSet(GOObjectKind::kTilingColorSpace);
        return tiling ? tilingKinds : GOContainer::GetKindSet();
    }
    GMatrix GetContentMatrix() override {
        // Lets a test make the push itself fail: PushContent asks for this matrix, and the
        // exception leaves through it before a token exists.
        if (missingMatrix) throw GOSimpleException(GOExceptionCode::kMissingTilingMatrix);
        return content;
    }
    GMatrix GetPlacementMatrix() override { return placement; }
    // On false, out is left as it was, so a caller may read it only after true.
    bool GetContentBBox(GRect& out) override {
        if (!hasBox) return false;
        out = box;
        return true;
    }

    bool tiling;
    bool missingMatrix = false;
    GMatrix content;
    GMatrix placement;
    bool hasBox = false;
    GRect box;
};

// A content of one kind (6 page, 7 form, 8 glyph, 9 tiling pattern, 10 soft
// mask, 83 appearance) over a container.
class Content : public GOContent {
public:
    // The kinds are computed once and kept in the object, because GetKindSet hands out a
    // reference. The container may be null, as for a page content that belongs to no page.
    Content(int32_t kind, GOContainer* container) : GOContent(container), kinds(Kinds(kind)) {}
    const GOObjectKindSet& GetKindSet() const override { return kinds; }
    GOObject* Clone(GOCloneStrategy*) override { return nullptr; }
    void Accept(GOVisitor*) override {}

private:
    static GOObjectKindSet Kinds(int32_t kind) {
        // The two base kinds are in each set, so kind 0 yields a content that matches none of the
        // special kinds and that PushContent does not put on a stack.
        return GOObjectKindSet(GOObjectKind::kObject) | GOObjectKindSet(GOObjectKind::kContent) |
               GOObjectKindSet(kind);
    }
    GOObjectKindSet kinds;
};

// The queries that tell the context's state, for comparing before and after.
struct Snapshot {
    // The initialisers run when the object is made, on the calling thread. So a named Snapshot
    // holds the earlier state, and a fresh Snapshot() in a comparison reads the state of that
    // moment.
    GODocument* document = Context::GetCurrentDocument();
    GOPage* page = Context::GetCurrentPage();
    GOContent* content = Context::GetCurrentContent();
    GOContainer* form = Context::GetCurrentForm();
    GOAnnotation* annotation = Context::GetCurrentAnnotation();
    GMatrix ctm = Context::GetCTM();
    GMatrix pageCTM = Context::GetPageCTM();
    int32_t objects = Context::GetObjectDepth();
    int32_t nesting = Context::GetNestingCount();
    int32_t tiling = Context::GetTilingCount();
    int32_t softMask = Context::GetSoftMaskCount();
    GOContentObject* owner = Context::GetSoftMaskOwner();

    // The matrices are compared exactly and not with Near, so a pop that left even a rounding
    // error behind would show.
    bool operator==(const Snapshot& o) const {
        return document == o.document && page == o.page && content == o.content && form == o.form &&
               annotation == o.annotation && ctm == o.ctm && pageCTM == o.pageCTM && objects == o.objects &&
               nesting == o.nesting && tiling == o.tiling && softMask == o.softMask && owner == o.owner;
    }
};

// Gives each test a document of its own. Pages made by MakePage refer to it by plain pointer; they
// are locals of the test body and so are gone before TearDown frees the document.
class GOTraversalContextTest : public PdfDocTest {
protected:
    GOTraversalContextTest() : PdfDocTest("vandrel-traversal") {}

    void SetUp() override {
        PdfDocTest::SetUp();
        doc = std::make_unique<GODocument>();
    }
    void TearDown() override {
        // The document goes before the base class tears down, the reverse of SetUp.
        doc.reset();
        PdfDocTest::TearDown();
    }

    // A page of the test's document with the box and Rotate.
    GRef<GOPage> MakePage(const GRect& box, int32_t rotate) {
        GRef<GOPage> page(new GOPage(doc.get(), box));
        // With rotate 0 nothing is set, so such a page answers with the rotation it has from its
        // construction.
        if (rotate != 0) page->SetRotate(rotate);
        return page;
    }

    std::unique_ptr<GODocument> doc;
};

// Runs small cases in turn on one thread. As they share that thread's stacks, each is enclosed by
// two snapshots: a case that leaves something pushed fails under its own name instead of
// disturbing a later one.
TEST_F(GOTraversalContextTest, TheEdgeCasesOfAWalk) {
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"seeded",
         [] {
             Context::Initialize();
             EXPECT_EQ(Context::GetCurrentDocument(), nullptr);
             EXPECT_EQ(Context::GetCurrentPage(), nullptr);
             EXPECT_EQ(Context::GetCurrentForm(), nullptr);
             EXPECT_EQ(Context::GetCurrentAnnotation(), nullptr);
             EXPECT_EQ(Context::GetCTM(), GMatrix());
             EXPECT_EQ(Context::GetPageCTM(), GMatrix());
             EXPECT_EQ(Context::GetSoftMaskOwner(), nullptr);
             EXPECT_EQ(Context::GetCurrentObject(), nullptr);
         }},
        {"a null page",
         [] {
             GOTraversalScope page(Context::PushPage(nullptr));
             // A null page is a legal push: the page matrix stays the identity, and the rotation
             // asked for by the true argument below has no page to come from, so it adds nothing.
             EXPECT_EQ(Context::GetCurrentPage(), nullptr);
             EXPECT_EQ(Context::GetPageCTM(), GMatrix());
             Content content(GOObjectKind::kPageContent, nullptr);
             GOTraversalScope entered(Context::PushContent(&content));
             EXPECT_EQ(Context::GetMatrixSinceContent(&content, true), GMatrix());
         }},
        {"a form inside a page content",
         [this] {
             GRef<GOPage> page = MakePage({0, 0, 200, 100}, 90);
             const GMatrix pageMatrix = page->GetDefaultMatrix();
             // Guards the checks below: with an identity page matrix the CTM and the page CTM
             // would be equal and could not be told apart. The assertion returns from this lambda
             // alone, so the loop still compares the snapshots.
             ASSERT_FALSE(pageMatrix == GMatrix());
             GOTraversalScope onPage(Context::PushPage(page.Get()));
             GOTraversalScope pageContent(Context::PushContent(page->GetContent()));
             Container form;
             form.content = {2, 0, 0, 2, 5, 0};
             form.placement = {1, 0, 0, 1, 10, 20};
             Content formContent(GOObjectKind::kFormContent, &form);
             GOTraversalScope entered(Context::PushContent(&formContent));
             // The content matrix applies first and the placement second: scale 2 and shift (5,
             // 0), then shift (10, 20), gives {2, 0, 0, 2, 15, 20}. In the other order the
             // placement's shift would be doubled as well.
             const GMatrix fe = form.content.Then(form.placement);
             EXPECT_MATRIX(Context::GetCTM(), fe);
             EXPECT_MATRIX(Context::GetPageCTM(), fe.Then(pageMatrix));
             // Measured from the page's content and without the rotation, the result is the form's
             // own matrix; the page matrix stays out of it.
             EXPECT_MATRIX(Context::GetMatrixSinceContent(page->GetContent(), false), fe);
             // Started from the identity, the outer matrix of a form is its placement alone,
             // without the content matrix. For a tiling pattern, in a case below, it is the
             // content matrix.
             EXPECT_MATRIX(Context::GetOuterMatrix(GMatrix()), form.placement);
         }},
        {"a page content starts afresh",
         [this] {
             GOTraversalScope moved(Context::PushMatrix({1, 0, 0, 1, 7, 8}));
             GRef<GOPage> page = MakePage({0, 0, 300, 400}, 180);
             const Snapshot before;
             {
                 // The page itself is not pushed here; its content is enough for the context to
                 // find the page's default matrix. The shift by (7, 8) is set aside while the
                 // content is open and is back after the pop.
                 GOTraversalScope entered(Context::PushContent(page->GetContent()));
                 EXPECT_EQ(Context::GetCTM(), GMatrix());
                 EXPECT_MATRIX(Context::GetPageCTM(), page->GetDefaultMatrix());
             }
             EXPECT_TRUE(Snapshot() == before);
             // The extra parentheses are needed because the preprocessor would split the braced
             // list at its commas.
             EXPECT_EQ(Context::GetCTM(), (GMatrix{1, 0, 0, 1, 7, 8}));
         }},
        {"a pattern inside a soft mask",
         [] {
             Container mask;
             Content maskContent(GOObjectKind::kSoftMaskContent, &mask);
             Container pattern(true);
             pattern.content = {1, 0, 0, 1, 3, 4};
             Content patternContent(GOObjectKind::kTilingPatternContent, &pattern);
             {
                 GOTraversalScope inMask(Context::PushContent(&maskContent));
                 GOTraversalScope inPattern(Context::PushContent(&patternContent));
                 // The nesting count takes in masks and patterns together, while the other two
                 // counts tell them apart.
                 EXPECT_EQ(Context::GetNestingCount(), 2);
                 EXPECT_EQ(Context::GetTilingCount(), 1);
                 EXPECT_EQ(Context::GetSoftMaskCount(), 1);
                 EXPECT_MATRIX(Context::GetOuterMatrix(GMatrix()), pattern.content);
             }
             EXPECT_EQ(Context::GetNestingCount(), 0);
             EXPECT_EQ(Context::GetTilingCount(), 0);
             EXPECT_EQ(Context::GetSoftMaskCount(), 0);
         }},
        {"the painting object of a pattern inside a form",
         [] {
             Container pageOwner;
             Content pageContent(GOObjectKind::kPageContent, &pageOwner);
             pageContent.Append(std::make_unique<GOUnknownObject>());
             Container form;
             Content formContent(GOObjectKind::kFormContent, &form);
             formContent.Append(std::make_unique<GOUnknownObject>());
             // The second object makes the last position differ from the first, so the check below
             // shows that the form's actual position is read and not just its first object.
             formContent.Append(std::make_unique<GOUnknownObject>());
             Container pattern(true);
             Content patternContent(GOObjectKind::kTilingPatternContent, &pattern);
             patternContent.Append(std::make_unique<GOUnknownObject>());
             GOTraversalScope p(Context::PushContent(&pageContent));
             GOContentIterator atPage(pageContent, GOContentIterator::kAtFirst);
             GOTraversalScope f(Context::PushContent(&formContent));
             GOContentIterator atForm(formContent, GOContentIterator::kAtLast);
             GOTraversalScope t(Context::PushContent(&patternContent));
             GOContentIterator atPattern(patternContent, GOContentIterator::kAtFirst);
             EXPECT_EQ(Context::GetCurrentObject(), patternContent.GetObject(0));
             // The current object is the innermost one, inside the pattern. The painting object
             // looks past the pattern to the object at which the enclosing form's walk stands,
             // here index 1.
             EXPECT_EQ(Context::GetPaintingObject(), formContent.GetObject(1));
             EXPECT_EQ(Context::GetEnclosingContent(&patternContent), &formContent);
             // The page content is at the bottom of the stack, so nothing encloses it.
             EXPECT_EQ(Context::GetEnclosingContent(&pageContent), nullptr);
         }},
        {"scaling lengths",
         [] {
             EXPECT_EQ(Context::ScaleToPageSpace(0), 0);
             {
                 // The factor is the length of the matrix's second row, here (0, 4), so 4: 8 / 4 =
                 // 2 from page space, 2 * 4 = 8 to it. The unequal 2 and 4 show which row is used.
                 GOTraversalScope scaled(Context::PushMatrix({2, 0, 0, 4, 0, 0}));
                 EXPECT_DOUBLE_EQ(Context::ScaleFromPageSpace(8), 2);
                 EXPECT_DOUBLE_EQ(Context::ScaleToPageSpace(2), 8);
                 EXPECT_DOUBLE_EQ(Context::ScaleByCTM(1), 4);
             }
             {
                 // No second row at all: the length is not lost.
                 GOTraversalScope flat(Context::PushMatrix({3, 0, 0, 0, 0, 0}));
                 EXPECT_EQ(Context::ScaleByCTM(5), 5);
             }
             // The determinant is 1*4 - 2*2 = 0, so lengths pass through unchanged. The second row
             // (2, 4) is not zero, its length being about 4.47, so this is a different case from
             // the flat matrix above.
             GOTraversalScope singular(Context::PushMatrix({1, 2, 2, 4, 0, 0}));
             EXPECT_EQ(Context::ScaleFromPageSpace(5), 5);
             EXPECT_EQ(Context::ScaleToPageSpace(5), 5);
             EXPECT_EQ(Context::ScaleByCTM(5), 5);
         }},
        {"a device space without a default",
         [this] {
             GRef<GOPage> page = MakePage({0, 0, 100, 100}, 0);
             GOTraversalScope onPage(Context::PushPage(page.Get()));
             auto rgb =
                 GMakeRef<GOColorSpaceResource>(GAName(doc->GetGADoc(), GBuffer("DeviceRGB"), kGADirect));
             // With no default set the same object comes back, not an equal copy; the comparison
             // is of pointers.
             EXPECT_EQ(Context::ResolveDefaultColorSpace(rgb.Get()), rgb.Get());
             auto calRGB =
                 GMakeRef<GOColorSpaceResource>(GAName(doc->GetGADoc(), GBuffer("CalRGB"), kGADirect));
             page->SetDefaultRGB(calRGB.Get());
             EXPECT_EQ(Context::ResolveDefaultColorSpace(rgb.Get()), calRGB.Get());
             // A form on the stack answers in the page's place.
             Container form;
             GOTraversalScope inForm(Context::PushForm(&form));
             // The form has no resource manager, so the device space itself is the answer. The
             // search does not go on to the page, whose CalRGB default is still set.
             EXPECT_EQ(Context::ResolveDefaultColorSpace(rgb.Get()), rgb.Get());
         }},
        {"rotations",
         [this] {
             struct Turn {
                 int32_t rotate;
                 GPoint expected;
             };
             // A clockwise quarter turn takes (x, y) to (y, -x), so (1, 2) becomes (2, -1). Each
             // negative angle is paired with the positive one it equals, and 360 with 0.
             const Turn turns[] = {{90, {2, -1}},  {-270, {2, -1}}, {180, {-1, -2}}, {-180, {-1, -2}},
                                   {270, {-2, 1}}, {-90, {-2, 1}},  {0, {1, 2}},     {360, {1, 2}}};
             for (const Turn& turn : turns) {
                 SCOPED_TRACE(turn.rotate);
                 GRef<GOPage> page = MakePage({0, 0, 100, 100}, turn.rotate);
                 GOTraversalScope onPage(Context::PushPage(page.Get()));
                 GOTraversalScope entered(Context::PushContent(page->GetContent()));
                 // The true argument adds the page's rotation but no shift for its box: a shift
                 // would show in the expected points, which are turned about the origin.
                 const GPoint p = Context::GetMatrixSinceContent(page->GetContent(), true).Apply({1, 2});
                 EXPECT_NEAR(p.x, turn.expected.x, 1e-12);
                 EXPECT_NEAR(p.y, turn.expected.y, 1e-12);
             }
             // Other angles turn by their sine and cosine, clockwise.
             GRef<GOPage> page = MakePage({0, 0, 100, 100}, 45);
             GOTraversalScope onPage(Context::PushPage(page.Get()));
             GOTraversalScope entered(Context::PushContent(page->GetContent()));
             const GPoint p = Context::GetMatrixSinceContent(page->GetContent(), true).Apply({1, 0});
             EXPECT_NEAR(p.x, std::sqrt(0.5), 1e-12);
             EXPECT_NEAR(p.y, -std::sqrt(0.5), 1e-12);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken outside the case, so the scopes inside check have ended before the second snapshot
        // is made.
        const Snapshot before;
        c.check();
        EXPECT_TRUE(Snapshot() == before);
    }
}

// Unwinding destroys the scopes in reverse order, which is the order the stacks need. The form and
// mask are declared before the scopes that push them, so each is still alive when it is popped.
TEST_F(GOTraversalContextTest, AnExceptionInsideAVisitLeavesEveryStackAsItWas) {
    GRef<GOPage> page = MakePage({0, 0, 200, 100}, 90);
    GOUnknownObject owner;
    GOUnknownObject object;
    GOAnnotation annotation(GADict(doc->GetGADoc(), kGADirect));
    const Snapshot before;
    EXPECT_EQ(testsupport::CodeOf([&] {
                  GOTraversalScope d(Context::PushDocument(doc.get()));
                  GOTraversalScope p(Context::PushPage(page.Get()));
                  GOTraversalScope c(Context::PushContent(page->GetContent()));
                  Container form;
                  Content formContent(GOObjectKind::kFormContent, &form);
                  GOTraversalScope f(Context::PushForm(&form));
                  GOTraversalScope fc(Context::PushContent(&formContent));
                  GOTraversalScope a(Context::PushAnnotation(&annotation));
                  GOTraversalScope o(Context::PushObject(&owner, Context::kSoftMaskOwner));
                  Container mask;
                  Content maskContent(GOObjectKind::kSoftMaskContent, &mask);
                  GOTraversalScope m(Context::PushContent(&maskContent));
                  GOTraversalScope v(Context::PushObject(&object, Context::kClipObject));
                  GOTraversalScope x(Context::PushMatrix({3, 0, 0, 3, 0, 0}));
                  EXPECT_EQ(Context::GetSoftMaskOwner(), &owner);
                  EXPECT_EQ(Context::GetCurrentObject(), &object);
                  // The page content and the form content are open too, but of the three contents
                  // only the mask counts as nesting. These checks run before the throw and show
                  // that the stacks were really filled.
                  EXPECT_EQ(Context::GetNestingCount(), 1);
                  throw GOSimpleException(GOExceptionCode::kCouldNotGenerateContent);
              }),
              GOExceptionCode::kCouldNotGenerateContent);
    EXPECT_TRUE(Snapshot() == before);

    // A pattern whose space has no pattern fails before anything is pushed.
    Container pattern(true);
    pattern.missingMatrix = true;
    Content patternContent(GOObjectKind::kTilingPatternContent, &pattern);
    // A push that throws returns no token, so no scope could undo a half-finished one. That is why
    // the matrix has to be obtained before the first stack changes.
    EXPECT_EQ(testsupport::CodeOf([&] { Context::PushContent(&patternContent); }),
              GOExceptionCode::kMissingTilingMatrix);
    EXPECT_TRUE(Snapshot() == before);
    // A content of no kind pushes nothing, and its pop undoes nothing.
    Content plain(0, nullptr);
    EXPECT_EQ(Context::PushContent(&plain), Context::kNoToken);
    Context::Pop(Context::kNoToken);
    EXPECT_TRUE(Snapshot() == before);
}

// Pushes records with different tags over one walked object and checks which of them each query
// passes over. The order matters: the soft mask owner lies on top, so the other queries have to
// look beneath it.
TEST_F(GOTraversalContextTest, TheObjectQueriesSkipByTag) {
    Container owner;
    Content content(GOObjectKind::kPageContent, &owner);
    content.Append(std::make_unique<GOUnknownObject>());
    GOUnknownObject plain, clip, maskOwner;
    GOTraversalScope c(Context::PushContent(&content));
    GOContentIterator walk(content, GOContentIterator::kAtFirst);
    // Without records the walked object answers.
    EXPECT_EQ(Context::GetCurrentObject(), content.GetObject(0));
    GOTraversalScope p(Context::PushObject(&plain, Context::kPlainObject));
    GOTraversalScope k(Context::PushObject(&clip, Context::kClipObject));
    GOTraversalScope m(Context::PushObject(&maskOwner, Context::kSoftMaskOwner));
    // The scan goes from the top: it passes over the mask's owner and stops at the clip object.
    // The plain query passes over both and reaches the first record.
    EXPECT_EQ(Context::GetCurrentObject(), &clip);
    EXPECT_EQ(Context::GetCurrentPlainObject(), &plain);
    EXPECT_EQ(Context::GetSoftMaskOwner(), &maskOwner);
    // A null record stops the scan and lets the walked object answer.
    GOTraversalScope n(Context::PushObject(nullptr, Context::kClipObject));
    // The earlier clip record is still beneath the null one, yet it is not the answer: the scan
    // ends at the null record and does not look further down.
    EXPECT_EQ(Context::GetCurrentObject(), content.GetObject(0));
}

TEST_F(GOTraversalContextTest, AMatrixTimesItsInverseIsTheIdentity) {
    // The determinant is 2*1 - 1*1 = 1 and the inverse is {1, -1, -1, 2, 0, 0}. With the shift (5,
    // -3) below, the inverse's shift becomes (-8, 11), so a mere change of sign would fail.
    const GMatrix m{2, 1, 1, 1, 0, 0};
    EXPECT_MATRIX(m.Then(GOInvertMatrix(m)), GMatrix());
    EXPECT_MATRIX(GOInvertMatrix(m).Then(m), GMatrix());
    const GMatrix shifted{2, 1, 1, 1, 5, -3};
    EXPECT_MATRIX(shifted.Then(GOInvertMatrix(shifted)), GMatrix());
    const GMatrix diagonal{4, 0, 0, 0.5, 8, 2};
    EXPECT_MATRIX(diagonal.Then(GOInvertMatrix(diagonal)), GMatrix());
    // Singular by the test: the identity.
    EXPECT_EQ(GOInvertMatrix({1, 2, 2, 4, 5, 6}), GMatrix());
    // The determinant is 1e-31 and not zero, so the test for singularity has a tolerance. Callers
    // that must tell this result from a real identity can ask GOIsInvertible first.
    EXPECT_EQ(GOInvertMatrix({1e-31, 0, 0, 1, 0, 0}), GMatrix());
    EXPECT_FALSE(GOIsInvertible({2, 0, 0, 1e-31, 0, 0}));
    // Through the context: a quad maps back into the space of the content.
    Container form;
    form.content = shifted;
    Content formContent(GOObjectKind::kFormContent, &form);
    GOTraversalScope entered(Context::PushContent(&formContent));
    EXPECT_MATRIX(Context::GetContentStartMatrixInverse(&formContent).Then(shifted), GMatrix());
    // The points are overwritten in place. The third starts as (1, 1), is carried to (8, -1) by
    // the shifted matrix, and has to come back to (1, 1).
    GPoint quad[4] = {shifted.Apply({0, 0}), shifted.Apply({1, 0}), shifted.Apply({1, 1}),
                      shifted.Apply({0, 1})};
    Context::TransformQuadToContentSpace(quad, &formContent);
    EXPECT_NEAR(quad[2].x, 1, 1e-12);
    EXPECT_NEAR(quad[2].y, 1, 1e-12);
}

// A one-page file of side x side points with the content and, when not
// empty, one annotation dictionary (object 5) and its appearance stream
// (object 6).
std::string OnePage(int side, const std::string& content, const std::string& annotation,
                    const std::string& appearance) {
    // The position in this list is the object number less one, which the references such as 4 0 R
    // rely on; a new body may go only at the end. The stream's Length counts the content without
    // the line break before endstream.
    std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(side) + " " + std::to_string(side) +
            "] /Contents 4 0 R" + (annotation.empty() ? "" : " /Annots [5 0 R]") + " >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    if (!annotation.empty()) {
        bodies.push_back(annotation);
        bodies.push_back(appearance);
    }
    return ClassicPdf(bodies, "1.4");
}

// The bounds of the pixels below half grey in a binary PGM, as a rectangle
// of the page (y up) at one pixel a point; false when the file is no PGM
// or holds no dark pixel. count is the number of dark pixels.
bool DarkBounds(const std::string& pgm, int side, GRect& bounds, int& count) {
    std::smatch m;
    // Exactly one white space byte is taken after the third number. A greedy match there could
    // swallow pixels whose value happens to be a white space code.
    const std::regex header(R"(^P5\s+(\d+)\s+(\d+)\s+(\d+)\s)");
    if (!std::regex_search(pgm, m, header)) return false;
    const int width = std::stoi(m[1]);
    const int height = std::stoi(m[2]);
    const size_t start = m.length(0);
    // The match starts at the front, so its length is the offset of the first pixel. Checking the
    // size here keeps the loops within the string when the image is cut short.
    if (width != side || height != side || pgm.size() < start + size_t(width) * height) return false;
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The cast matters where char is signed: a white pixel, 255, would read as -1 and
            // count as dark.
            if (static_cast<unsigned char>(pgm[start + size_t(y) * width + x]) >= 128) continue;
            ++count;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (count == 0) return false;
    // Rows run downwards and the page's y upwards, and the far edges lie one past the last dark
    // pixel. At side 200, columns 50 to 149 and rows 90 to 139 give {50, 60, 150, 110}.
    bounds = {double(x0), double(side - 1 - y1), double(x1 + 1), double(side - y0)};
    return true;
}

// First checks the fit by arithmetic, then by rendering. The arithmetic needs no outside tool, so
// it runs even where the renderers are missing.
TEST_F(GOTraversalContextTest, AFittedAppearanceCoversExactlyItsRect) {
    // A turned appearance: BBox [0 0 40 20] under Matrix [0 1 -1 0 0 0]
    // spans x -20 to 0, y 0 to 40, and is fitted into the Rect.
    const GRect rect{50, 60, 150, 110};
    Container appearance;
    appearance.content = {0, 1, -1, 0, 0, 0};
    appearance.hasBox = true;
    appearance.box = {0, 0, 40, 20};
    GADict dict(doc->GetGADoc(), kGADirect);
    GAArray array(doc->GetGADoc(), kGADirect);
    // The corners are written in reverse, upper right first, so GetRect has to put them in order
    // before the comparison below can hold.
    for (double v : {rect.x1, rect.y1, rect.x0, rect.y0})
        array.Append(GANumber(doc->GetGADoc(), kGADirect, v));
    dict.Put(GName("Rect"), array);
    GOAnnotation annotation(dict);
    EXPECT_EQ(annotation.GetRect(), rect);
    Content content(GOObjectKind::kAppearanceContent, &appearance);
    GMatrix fitted;
    {
        GOTraversalScope a(Context::PushAnnotation(&annotation));
        GOTraversalScope c(Context::PushContent(&content));
        // The turned box is 20 wide and 40 high and the Rect 100 by 50, so the scales are 5 and
        // 1.25. The whole matrix is {0, 1.25, -5, 0, 150, 60}, which takes the box's corner (40,
        // 20) to (50, 110). It is read while annotation and content are both on their stacks.
        fitted = Context::GetCTM();
    }
    GRect mapped = appearance.box;
    mapped.Transform(fitted);
    EXPECT_NEAR(mapped.x0, rect.x0, 1e-9);
    EXPECT_NEAR(mapped.y0, rect.y0, 1e-9);
    EXPECT_NEAR(mapped.x1, rect.x1, 1e-9);
    EXPECT_NEAR(mapped.y1, rect.y1, 1e-9);

    // A box without height is only moved onto the Rect.
    appearance.box = {0, 0, 40, 0};
    {
        GOTraversalScope a(Context::PushAnnotation(&annotation));
        GOTraversalScope c(Context::PushContent(&content));
        // Turned, the box has no width but is still 40 high. Neither direction is scaled, not even
        // the one that could be; the corner (0, 0) just moves to (50, 60).
        EXPECT_MATRIX(Context::GetCTM(), appearance.content.Then({1, 0, 0, 1, rect.x0, rect.y0 + 0}));
    }
    // Without an annotation the Matrix stands alone.
    {
        GOTraversalScope c(Context::PushContent(&content));
        EXPECT_MATRIX(Context::GetCTM(), appearance.content);
    }

    // The renderers agree: the box filled black under the fitted matrix
    // covers the Rect and nothing else, and so does the annotation's own
    // appearance, which they fit themselves.
    const bool poppler = tooltest::RequireTool("pdftoppm");
    const bool mupdf = tooltest::RequireTool("mutool");
    if (!poppler || !mupdf) TOOLTEST_ORACLE_UNAVAILABLE("pdftoppm or mutool missing");
    char cm[200];
    // Fixed notation is needed because a PDF number has no exponent form, which %g could produce
    // for small values.
    std::snprintf(cm, sizeof cm, "%.10f %.10f %.10f %.10f %.10f %.10f cm", fitted.a, fitted.b, fitted.c,
                  fitted.d, fitted.e, fitted.f);
    // This file has no annotation: the fitted matrix is written into the page content. The second
    // file gives the renderers the bare BBox, Matrix and Rect, so they work out the fit on their
    // own.
    const std::string drawn =
        Write("drawn.pdf", OnePage(200, std::string("q ") + cm + " 0 g 0 0 40 20 re f Q", "", ""));
    const std::string stream = "0 g 0 0 40 20 re f";
    const std::string annotated = Write(
        "annotated.pdf",
        OnePage(200, "", "<< /Type /Annot /Subtype /Square /F 4 /Rect [150 110 50 60] /AP << /N 6 0 R >> >>",
                "<< /Type /XObject /Subtype /Form /BBox [0 0 40 20] /Matrix [0 1 -1 0 0 0] /Length " +
                    std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream"));
    for (const std::string& file : {drawn, annotated}) {
        for (const std::string& renderer : {std::string("poppler"), std::string("mupdf")}) {
            SCOPED_TRACE(file + " " + renderer);
            const std::string out = folder.Native("render.pgm");
            // At 72 dots an inch a point is one pixel, as DarkBounds requires. pdftoppm adds the
            // extension to the name it is given, so it gets the bare stem while mutool gets the
            // full name, and both write render.pgm.
            if (renderer == "poppler")
                tooltest::RunCommand("pdftoppm -gray -r 72 -singlefile '" + file + "' '" +
                                     folder.Native("render") + "' 2>&1");
            else
                tooltest::RunCommand("mutool draw -q -r 72 -c gray -F pnm -o '" + out + "' '" + file +
                                     "' 1 2>&1");
            const std::string image = filetest::ReadFile(out);
            // Both renderers use the same file name, so the picture is removed at once; otherwise
            // a renderer that wrote nothing could be judged by the one before it.
            std::remove(out.c_str());
            GRect dark;
            int count = 0;
            ASSERT_TRUE(DarkBounds(image, 200, dark, count)) << image.substr(0, 20);
            EXPECT_EQ(dark, rect);
            // The bounds alone would also fit an outline or two opposite corners. Exactly 5000
            // dark pixels within a 100 by 50 rectangle mean that it is filled.
            EXPECT_EQ(count, 100 * 50);
        }
    }
}

// Walks a document's pages and their contents, noting where the context
// stood at each object.
class RecordingVisitor : public GOVDefault {
public:
    using GOVDefault::Visit;
    // Lets the strategy accept objects of each kind, so that the unknown objects are visited and
    // counted.
    RecordingVisitor() { strategy.AddKinds(GOObjectKindSet::All()); }
    void Visit(GODocument& document) override {
        seenDocument = Context::GetCurrentDocument() == &document;
        // Goes through the visitor's own list and not the document's. The pointers are not owned,
        // so whoever fills the list has to keep the pages alive during the walk.
        for (GOPage* page : pages) page->Accept(this);
    }
    GExceptionHandler* GetExceptionHandler() override { return nullptr; }
    GOProcessingStrategy* GetProcessingStrategy() override { return &strategy; }
    void Visit(GOUnknownObject& object) override {
        ++objects;
        // Object, page, content and matrix must all belong together at this moment. A mismatch
        // adds to objects but not to placed, so one wrong visit leaves the two counts apart for
        // the test to see.
        if (Context::GetCurrentObject() == &object && Context::GetCurrentPage() != nullptr &&
            Context::GetCurrentPage()->GetContent() == Context::GetCurrentContent() &&
            Context::GetPageCTM() == Context::GetCurrentPage()->GetDefaultMatrix())
            ++placed;
    }

    GOProcessingStrategyDefault strategy;
    std::vector<GOPage*> pages;
    bool seenDocument = false;
    int objects = 0;
    int placed = 0;
};

// Walks two documents at the same time and checks that neither thread sees the other's state. The
// threads only record; the expectations on the counts run on the main thread after both joins.
TEST_F(GOTraversalContextTest, ConcurrentWalksOfTwoDocumentsKeepTheirOwnStacks) {
    constexpr int kPages = 4;
    constexpr int kObjects = 200;
    // The documents are made and freed on this thread; each walk stays on
    // its own thread with its own document.
    struct Walk {
        // Declared before the pages so that it is destroyed after them, since they are built with
        // a plain pointer to it.
        std::unique_ptr<GODocument> document = std::make_unique<GODocument>();
        std::vector<GRef<GOPage>> pages;
        RecordingVisitor visitor;
        bool clean = false;
    };
    Walk walks[2];
    for (int which = 0; which < 2; ++which) {
        Walk& walk = walks[which];
        for (int p = 0; p < kPages; ++p) {
            walk.pages.emplace_back(new GOPage(walk.document.get(), GRect{0, 0, 100.0 + which, 200}));
            // Pages at the same index differ in rotation, and in width by a point: page 0 has 0
            // degrees in the first document and 90 in the second. So a matrix from the other walk
            // would not match in the visitor.
            walk.pages.back()->SetRotate(90 * (p + which));
            for (int i = 0; i < kObjects; ++i)
                walk.pages.back()->GetContent()->Append(std::make_unique<GOUnknownObject>());
            // The vector may move its references as it grows, but the pages they refer to stay
            // where they are, so the plain pointer remains good.
            walk.visitor.pages.push_back(walk.pages.back().Get());
        }
    }
    std::latch ready(2);
    auto run = [&](Walk& walk) {
        // Holds each thread until the other has arrived, so that the walks overlap instead of one
        // ending before the other starts.
        ready.arrive_and_wait();
        for (int round = 0; round < 5; ++round) walk.document->Accept(&walk.visitor);
        // Has to be read here, on the walking thread: the stacks belong to the thread, and the
        // main thread would see its own.
        walk.clean = Context::GetCurrentDocument() == nullptr && Context::GetCTM() == GMatrix();
    };
    // std::thread copies its arguments, and a Walk cannot be copied because it owns its document
    // through a unique_ptr; std::ref passes the original, which the checks below read.
    std::thread first(run, std::ref(walks[0]));
    std::thread second(run, std::ref(walks[1]));
    first.join();
    second.join();
    for (const Walk& walk : walks) {
        EXPECT_TRUE(walk.visitor.seenDocument);
        // Five rounds over 4 pages of 200 objects make 4000 visits for each walk. Without this
        // number, placed could equal objects simply because nothing was visited.
        EXPECT_EQ(walk.visitor.objects, 5 * kPages * kObjects);
        EXPECT_EQ(walk.visitor.placed, walk.visitor.objects);
        EXPECT_TRUE(walk.clean);
    }
}

}  // namespace
