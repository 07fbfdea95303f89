#pragma once

#include <memory>

class GANativeRecoveryScanner;
class GAPDFFile;
class GAXRefOriginal;

// The cross-reference of a file as the document's open reads it: the chain
// of sections, or, when that throws, the table the recovery scan rebuilds;
// a trailer without Root then gets the last catalog the scan found.
struct GAOpenedCrossReference {
    GAOpenedCrossReference();
    GAOpenedCrossReference(GAOpenedCrossReference&&) noexcept;
    GAOpenedCrossReference& operator=(GAOpenedCrossReference&&) noexcept;
    ~GAOpenedCrossReference();

    std::unique_ptr<GAXRefOriginal> xref;
    // Made when the chain could not be read, or to find a catalog.
    std::unique_ptr<GANativeRecoveryScanner> scanner;
    // The table came from the scan.
    bool rebuilt = false;
    bool IsRebuilt() const { return rebuilt; }
    // The trailer had no Root and received the catalog the scan found.
    bool catalogRecovered = false;
};

// A file without a header is read from its first byte, and fails with
// 1000120 when no catalog is found in it: its trailer's Root must name a
// catalog (or the scan find one), unless the file is encrypted.
GAOpenedCrossReference GAOpenCrossReference(GAPDFFile& file);
