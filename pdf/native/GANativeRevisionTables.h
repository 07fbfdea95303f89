#pragma once

#include <memory>
#include <vector>

#include "base/core/GArray.h"

class GAXRef;
class GAXRefOriginal;

// The cross-reference tables of a file's earlier revisions, each read once,
// on first use, from the revision's end offset.
class GANativeRevisionTables {
public:
    GANativeRevisionTables();
    ~GANativeRevisionTables();
    GANativeRevisionTables(const GANativeRevisionTables&) = delete;
    GANativeRevisionTables& operator=(const GANativeRevisionTables&) = delete;

    // The tables of the earlier revisions of original's file, oldest first,
    // then original itself. A table without a file has no earlier ones.
    void GetAll(GAXRefOriginal& original, GArray<GAXRef*>& out);
    // Deletes the tables, the newest first.
    void Clear();

private:
    std::vector<std::unique_ptr<GAXRefOriginal>> tables;
};
