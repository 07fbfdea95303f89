#pragma once

#include <cstdint>

#include "base/core/GBuffer.h"
#include "pdf/color/GOMeshScan.h"
#include "pdf/color/GOShadingResource.h"

// What the mesh shadings (ShadingType 4 to 7) share: the entries that pack
// their stream's records, and the decoded data, read once on the first
// lookup. Every lookup scans the data from the start (GOMeshScan); edits go
// through the common operations and leave the data as they are.
class GOMeshShadingImp : public GOShadingImp {
public:
    // GAExWrongObjectType for an object that is no stream.
    explicit GOMeshShadingImp(const GAObject& stream);
    ~GOMeshShadingImp() override;

    // The Decode rectangle of x and y.
    bool GetNaturalBounds(GRect& out) override;

    // Background, BitsPerCoordinate, BitsPerComponent, BitsPerFlag (type 5:
    // VerticesPerRow), Decode and Function, then the data. Missing entries
    // raise the object layer's errors, and widths PDF does not allow or a
    // short Decode its wrong-type error; the shading then stays unloaded.
    void Load();
    const GOMeshLayout& GetLayout();
    const GBuffer& GetData();

protected:
    // The colour of values as the scan found them (the parameter t with a
    // Function).
    void SetColor(GOColorNValue& out, const std::vector<double>& values);
    // The scan's answer: the colour found, with extend zeros when nothing
    // is near, else the Background answer.
    bool Answer(GOMeshScan::Result result, GOColorNValue& out, bool extend);

    std::vector<double> values;

private:
    GOMeshLayout layout;
    GBuffer data;
    bool loaded = false;
};

// A free-form triangle mesh (ShadingType 4).
class GOShadingImpType4 : public GOMeshShadingImp {
public:
    explicit GOShadingImpType4(const GAObject& stream) : GOMeshShadingImp(stream) {}
    ~GOShadingImpType4() override;

    int32_t GetShadingType() const override { return 4; }
    // The last triangle holding p; with extend, else the nearest edge point.
    bool GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) override;
};

// A lattice-form triangle mesh (ShadingType 5).
class GOShadingImpType5 : public GOMeshShadingImp {
public:
    explicit GOShadingImpType5(const GAObject& stream) : GOMeshShadingImp(stream) {}
    ~GOShadingImpType5() override;

    int32_t GetShadingType() const override { return 5; }
    bool GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) override;
};

// Coons (ShadingType 6) and tensor-product (7) patch meshes.
class GOShadingImpType6_7 : public GOMeshShadingImp {
public:
    // 6 when ShadingType is 6, 7 for any other value.
    GOShadingImpType6_7(const GAObject& stream, int32_t type)
        : GOMeshShadingImp(stream), type(type == 6 ? 6 : 7) {}
    ~GOShadingImpType6_7() override;

    int32_t GetShadingType() const override { return type; }
    // The last patch holding p; extend plays no part.
    bool GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) override;

private:
    int32_t type;
};
