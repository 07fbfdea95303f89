#pragma once

// A child that opens one document with the PDF engine started, asks a
// question of it and stops the engine again, as a contender that only opens
// the file is timed.

#include <string>

#include "PdfBenchSupport.h"
#include "base/io/GPathName.h"
#include "pdf/document/GODocument.h"
#include "pdf/engine/GOLib.h"
#include "pdf/native/GADocNativeFactory.h"

namespace pdfbench {

template <typename Check>
Usage RunOnDocument(const std::string& path, Check check) {
    return RunChild([&] {
        if (!GOLib::Initialize()) return false;
        bool ok = true;
        {
            GODocument doc{GPathName(path.c_str())};
            ok = check(doc);
        }
        GADocNativeFactory::GetInstance()->Sweep();
        GOLib::Terminate();
        return ok;
    });
}

}  // namespace pdfbench
