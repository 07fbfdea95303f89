#pragma once

// What the workflow benchmarks share inside their children: the PDF engine
// and the certification core layer started with the product texts, and the
// workflow's signing key pointed at a PKCS#12 file (password "secret").

#include <string>

#include "base/core/GBuffer.h"
#include "base/io/GPathName.h"
#include "certification/kp2/KP2Toolkit.h"
#include "certification/workflow/GpwCoreLayer.h"
#include "certification/workflow/WorkflowTestSupport.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"

namespace workflowbench {

// False when the engine does not start.
inline bool StartWorkflow(const std::string& key) {
    if (!GOLib::Initialize()) return false;
    workflowtest::RegisterProductTexts();
    KP2::Toolkit::Initialize();
    GpwCoreLayer::Start();
    GpwCoreLayer* layer = GpwCoreLayer::GetInstance();
    const GPathName keyFile(key.c_str());
    layer->SetSigningKeyFolder(keyFile.GetParent());
    layer->SetSigningKeyFileName(GpwCoreLayer::kWorkflowKey, keyFile.GetName());
    layer->SetSigningKeyPassword(GBuffer("secret"));
    return true;
}

inline void StopWorkflow() {
    GADocNativeFactory::GetInstance()->Sweep();
    GpwCoreLayer::Stop();
    KP2::Toolkit::Terminate();
    GOLib::Terminate();
}

}  // namespace workflowbench
