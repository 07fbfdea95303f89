#include "pdf/document/GODocumentSigner.h"

#include <atomic>

#include "base/io/GPathName.h"

namespace {

std::atomic<GODocumentSigner::Loader> loaderForTesting{nullptr};

}  // namespace

GODocumentSigner::~GODocumentSigner() = default;

void GODocumentSigner::SetLoaderForTesting(Loader loader) { loaderForTesting.store(loader); }
