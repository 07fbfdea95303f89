#pragma once

// The certification layer of the facade's tests, started as the library's
// start-up starts it, and the generated files they certify.

#include <string>

#include "base/core/GRect.h"
#include "certification/workflow/GpwHostIdentity.h"
#include "certification/workflow/GpwtCore.h"
#include "certification/workflow/WorkflowTestSupport.h"
#include "pdf/document/GODocument.h"
#include "pdf/file/GADocSaveParams.h"
#include "support/FileTestSupport.h"

namespace facadetest {

// Start: the fixed host identity, the product texts and the workflow's
// counted start. Stop: as many stops as there were starts.
class CertificationScope {
public:
    void Start() {
        GpwHostIdentity::Release();
        GpwHostIdentity::SetSource(&source);
        workflowtest::RegisterProductTexts();
        GpwtCore::Initialize();
    }
    void Stop() {
        while (GpwtCore::GetStartCount() > 0) GpwtCore::Terminate();
        GpwHostIdentity::SetSource(nullptr);
        GpwHostIdentity::Release();
    }

private:
    const GpwHostIdentity::Source source = {workflowtest::Login, workflowtest::Host, workflowtest::Macs};
};

// A new document of letter-size pages saved in full at path, with the
// version given (0.0: the engine's own).
inline void WriteGeneratedPdf(const std::string& path, int pages, int32_t major = 0, int32_t minor = 0) {
    GODocument generated;
    for (int i = 0; i < pages; ++i) generated.InsertNewPage(i, GRect{0, 0, 612, 792});
    generated.Save(GADocSaveParams(0, filetest::P(path), major, minor));
}

}  // namespace facadetest
