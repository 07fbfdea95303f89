#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/core/GPoint.h"
#include "base/core/GRect.h"
#include "base/core/GRef.h"
#include "pdf/objects/GADict.h"
#include "pdf/objects/GAObject.h"
#include "pdf/resources/GOResource.h"

class GFunction;
struct GMatrix;
class GOColorNValue;
class GOColorSpaceResource;
class GOFunction;

// What every shading type shares: the colour space, the functions, the
// Background and the BBox of one shading dictionary (types 1 to 3) or
// stream (types 4 to 7), each read on first use and kept. A concrete class
// per type adds its geometry and its colour lookup. Owned by its resource;
// one thread at a time.
class GOShadingImp {
public:
    explicit GOShadingImp(const GAObject& object);
    virtual ~GOShadingImp();
    GOShadingImp(const GOShadingImp&) = delete;
    GOShadingImp& operator=(const GOShadingImp&) = delete;

    virtual int32_t GetShadingType() const = 0;
    // The colour at a point of shading space: the components of out are
    // replaced. False where the shading paints nothing; extend continues
    // the shading past its ends as the Extend flags would.
    virtual bool GetColorAt(const GPoint& p, GOColorNValue& out, bool extend) = 0;
    // Paper white into first and full colour into last.
    virtual void GetEndColors(GOColorNValue& first, GOColorNValue& last);
    // The space of the ColorSpace entry; 1117001 when it gives none. Not
    // counted: the shading keeps it.
    virtual GOColorSpaceResource* GetColorSpace();
    // A space of another component count asks the functions for as many
    // outputs; false, nothing changed, when they cannot give them. 1117003
    // when the entry cannot be written.
    virtual bool SetColorSpace(GOColorSpaceResource* space);
    virtual const GAObject& GetObject() const { return object; }
    // The BBox (normalised, unbounded without one) met with the type's
    // natural bounds; all zero when they do not meet. Made once.
    virtual const GRect& GetBBox();
    // The Background values; empty without one.
    virtual const std::vector<double>& GetBackground();
    // A function of the same input and output counts and Domain replaces
    // the Function entry; false, nothing changed, otherwise.
    virtual bool SetFunction(GOFunction* function);
    // The numbers of Domain; the types with functions give their defaults.
    virtual void GetDomain(std::vector<double>& domain);
    // A byte 1 per colour component that the shading can make differ from
    // no colour; every component here.
    virtual void GetUsedComponents(std::vector<uint8_t>& flags, bool withBackground);
    // The area the type can paint, in shading space; false when unbounded.
    virtual bool GetNaturalBounds(GRect& out) = 0;
    // Writes ColorSpace (imported into the shading's document) and drops
    // the kept space.
    virtual void SetColorSpaceObject(const GAObject& space);
    virtual GAObject GetColorSpaceObject() const;
    // Reads Background while none is kept.
    virtual void LoadBackground();

    // The shading's dictionary (a stream's own).
    const GADict& GetDictionary() const { return dict; }
    // The Function entry's functions, read while none is kept: 1122001 for
    // an element that gives none.
    void LoadFunctions(const GADict& from);
    const std::vector<GRef<GOFunction>>& GetFunctions();
    // The functions as one, or null without any.
    std::unique_ptr<GFunction> GetFunction();
    // Stores the function's object under Function (imported into the
    // shading's document) and reads the functions again.
    void SetFunctionObject(GOFunction* function);
    // One output per function of an array, or the one function's outputs;
    // empty without functions.
    void Evaluate(const std::vector<double>& in, std::vector<double>& out);
    void EvaluateAt(double t, std::vector<double>& out);
    // Sets flag i of each output i of function that can take a value other
    // than neutral; flags set stay set.
    static void MarkUsedOutputs(GOFunction& function, std::vector<uint8_t>& flags, double neutral);
    // The analysis of the functions (and with withBackground the Background)
    // against the no-colour value of the space's family.
    void GetUsedComponentsOfFunctions(std::vector<uint8_t>& flags, bool withBackground);

    // p mapped through the inverse of m; p itself when m is singular (a
    // diagonal entry or the determinant below 1e-30 in magnitude).
    static GPoint MapInverse(const GMatrix& m, const GPoint& p);

protected:
    // A point outside a box that is finite on all four sides.
    bool IsOutsideBox(const GPoint& p);
    // The colour of the Background when there is one (true), else false.
    bool BackgroundAnswer(GOColorNValue& out);
    // Replaces the components of out by values.
    static void SetComponents(GOColorNValue& out, const std::vector<double>& values);
    // The entries types 2 and 3 share: Background, count Coords numbers
    // (fewer fail with the wrong-type error), Extend, Domain [t0 t1] and
    // Function.
    void LoadAxialEntries(double* coords, int32_t count, double& t0, double& t1, bool& extend0,
                          bool& extend1);
    // The axial and radial replacement of the function: same counts, and a
    // Domain that covers [t0, t1].
    bool SetFunctionCovering(GOFunction* function, double t0, double t1);
    // Coords of count new numbers; what is loaded stays.
    void WriteCoords(const double* values, int32_t count);

    // Scratch of the evaluations.
    std::vector<double> input;
    std::vector<double> output;

private:
    GAObject object;
    GADict dict;
    GRef<GOColorSpaceResource> colorSpace;
    std::vector<GRef<GOFunction>> functions;
    std::vector<double> background;
    std::unique_ptr<GRect> box;
    std::vector<double> scratch;
};

// A shading dictionary or stream named in the Shading category or held by a
// shading pattern: made and kept per object by the object factory
// (GOObjectFactory::GetShading) and shared by counted reference. The lookups
// forward to the implementation of its ShadingType; a ShadingType outside
// 1 to 7 gives a resource without one, which answers none, false or empty.
class GOShadingResource : public GOResource {
public:
    // Reads ShadingType (the object layer's wrong-type error when it is
    // missing or no number) and makes its implementation.
    explicit GOShadingResource(const GAObject& object);
    ~GOShadingResource() override;

    // {object, resource, shading resource}.
    const GOObjectKindSet& GetKindSet() const override;
    GOObject* Clone(GOCloneStrategy* strategy) override;
    // The visitor's shading-resource operation, then the colour space
    // through the processing strategy.
    void Accept(GOVisitor* visitor) override;
    // The factory's shading of object; not counted.
    GOResource* ResourceForObject(const GAObject& object) override;
    // A new implementation for the new object.
    void SetObject(const GAObject& value) override;

    // 0 without an implementation.
    int32_t GetShadingType() const;
    bool GetColorAt(const GPoint& p, GOColorNValue& out, bool extend);
    // Not counted; null without an implementation.
    GOColorSpaceResource* GetColorSpace();
    bool SetColorSpace(GOColorSpaceResource* space);
    // Empty without an implementation.
    std::vector<double> GetBackground();
    // All zero without an implementation.
    GRect GetBBox();
    void GetEndColors(GOColorNValue& first, GOColorNValue& last);
    // Axial (2) to radial (3) and back, rewriting ShadingType and Coords;
    // false unless the shading is one of the two and type the other.
    bool ChangeShadingType(int32_t type);

    // Null for a ShadingType outside 1 to 7.
    GOShadingImp* GetImp() { return imp.get(); }
    const GOShadingImp* GetImp() const { return imp.get(); }

    // The implementation for an object by its ShadingType; null for a type
    // outside 1 to 7.
    static std::unique_ptr<GOShadingImp> CreateImp(const GAObject& object);

private:
    std::unique_ptr<GOShadingImp> imp;
};
