#pragma once

#include <cstdint>

// The kind of a PDF object: one bit each, so a set of kinds is one mask.
enum GAObjectType : int32_t {
    kGANullType = 1,
    kGABoolType = 2,
    kGANumberType = 4,
    kGANameType = 8,
    kGAStringType = 16,
    kGAArrayType = 32,
    kGADictType = 64,
    kGAStreamType = 128,
    kGADocType = 256,
    // The placeholder a file-backed container keeps for an indirect object.
    kGAReferenceType = 512,
};

// Where an object lives: direct and indirect objects belong to the file of
// their document (an indirect one has an object number of its own), inline
// objects only to memory.
enum GAObjectStorage : int32_t {
    kGADirect = 0,
    kGAIndirect = 1,
    kGAInline = 2,
};
