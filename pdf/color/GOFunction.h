#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/core/GAllocator.h"
#include "base/core/GRef.h"
#include "base/core/GRefCount.h"
#include "pdf/color/GFunction.h"
#include "pdf/color/GOUnitPower.h"
#include "pdf/objects/GAObject.h"

class GAArray;
class GADict;
class GADoc;
class GName;
class GOCloneStrategy;

// The type codes GOFunction::GetFunctionType answers; a sampled function
// answers 1.
enum GOFunctionType : int32_t {
    kGOFunctionUnknown = 0,
    kGOFunctionSampled = 1,
    kGOFunctionExponential = 2,
    kGOFunctionStitching = 3,
    kGOFunctionCalculator = 4,
    kGOFunctionIdentity = 5,
};

// A PDF function over its object: a function dictionary or stream, or the
// name Identity. Counted, and shared by every user of its object through the
// object factory's cache. Parameters are read from the object on first use
// and kept; later changes of the object are not seen.
//
// No locking: the lazily read fields are not guarded, so one thread uses a
// function at a time.
class GOFunction : public GRefCount, public GFastAllocatable, public GFunction {
public:
    explicit GOFunction(const GAObject& object) : object(object) {}
    ~GOFunction() override;
    GOFunction(const GOFunction&) = delete;
    GOFunction& operator=(const GOFunction&) = delete;

    // The function of the object's class: the name Identity, or a dictionary
    // or stream by its FunctionType (0, 2, 3 or 4); null for the name
    // Default; GAExWrongObjectType for anything else. Uncached: the object
    // factory keeps what this makes.
    static GRef<GOFunction> Create(const GAObject& object);

    // The function over the object as the strategy maps it: the factory's
    // function of a copy, else this one.
    virtual GRef<GOFunction> Clone(GOCloneStrategy* strategy);
    const GAObject& GetObject() const { return object; }
    // The name Identity.
    bool IsIdentity() const;
    virtual int32_t GetFunctionType() const { return kGOFunctionUnknown; }

    // An object of no known type evaluates to nothing.
    void Evaluate(const std::vector<double>& in, std::vector<double>& out) override;
    int32_t GetInputCount() override { return GetDomainSize() / 2; }
    int32_t GetOutputCount() override { return GetRangeSize() / 2; }
    int32_t GetDomainSize() override { return static_cast<int32_t>(GetDomain().size()); }
    int32_t GetRangeSize() override { return static_cast<int32_t>(GetRange().size()); }
    // Read on first use: GAExWrongObjectType when a dictionary's Domain is
    // missing or holds a non-number; empty for the name Identity.
    const std::vector<double>& GetDomain() override;
    // A copy of the declared Range; empty when there is none.
    std::vector<double> GetRange() override;
    // The Range entry, read on first use; null without one.
    const std::vector<double>* GetDeclaredRange();

protected:
    // The function's dictionary (a stream's own); GAExWrongObjectType for
    // the name.
    GADict GetDict() const;
    // A new direct array of the numbers, made in doc.
    static GAArray NumberArray(const GADoc& doc, const std::vector<double>& values);
    // Numbers of an array entry; GAExWrongObjectType for a non-number.
    static void ReadNumbers(const GAObject& array, std::vector<double>& out);
    // A new object for a function made in memory; what was read is dropped.
    void ReplaceObject(const GAObject& replacement);
    // Clips each value to its pair of range, when range has the pair.
    static void ClipToRange(std::vector<double>& values, size_t from, const std::vector<double>* range);

private:
    GAObject object;
    std::optional<std::vector<double>> domain;
    bool rangeRead = false;
    std::optional<std::vector<double>> declaredRange;
};

// The name Identity: the outputs are the inputs, whatever their count.
class GOFunctionIdentity : public GOFunction {
public:
    explicit GOFunctionIdentity(const GAObject& name) : GOFunction(name) {}
    ~GOFunctionIdentity() override;

    int32_t GetFunctionType() const override { return kGOFunctionIdentity; }
    void Evaluate(const std::vector<double>& in, std::vector<double>& out) override;
};

// Exponential interpolation (FunctionType 2): C0 + x^N (C1 - C0), in double
// precision.
class GOFunctionType2 : public GOFunction {
public:
    explicit GOFunctionType2(const GAObject& dict) : GOFunction(dict) {}
    ~GOFunctionType2() override;

    int32_t GetFunctionType() const override { return kGOFunctionExponential; }
    // Reads C0, C1 and N once. GAExWrongObjectType for a Domain other than
    // two numbers, a missing N, C0 and C1 of different lengths, or a
    // declared Range shorter than two values per output.
    void Load();
    const std::vector<double>& GetC0();
    const std::vector<double>& GetC1();
    double GetExponent();
    // Writes a new array of numbers, made in the function's document.
    void WriteArray(const GName& key, const std::vector<double>& values);

    // Other than one input gives no outputs.
    void Evaluate(const std::vector<double>& in, std::vector<double>& out) override;
    int32_t GetOutputCount() override;
    int32_t GetRangeSize() override { return 2 * GetOutputCount(); }
    // The declared Range, else the computed one.
    std::vector<double> GetRange() override;
    bool CanSetOutputCount(int32_t n) override { return n > 0; }
    // Cuts or pads C0 and C1 with zeros and writes both back; the computed
    // range stays. Only on a function whose object is private to its user.
    bool SetOutputCount(int32_t n) override;

private:
    void Spans();
    [[gnu::noinline]] void MakeUnitPower();

    bool loaded = false;
    std::vector<double> c0;
    std::vector<double> c1;
    // C1 - C0, the Domain ends and the declared Range, kept for evaluation.
    std::vector<double> span;
    double d0 = 0;
    double d1 = 1;
    const std::vector<double>* clip = nullptr;
    double exponent = 1;
    // The exponent's cheaper forms, chosen at load.
    enum Power : uint8_t { kLinear, kSquare, kCube, kRoot, kUnitBase, kGeneral };
    Power power = kLinear;
    // For kUnitBase (inputs within [0, 1], a small positive exponent): made
    // on the first evaluation.
    std::unique_ptr<GOUnitPower> unitPower;
    std::vector<double> computedRange;
};

// Stitching (FunctionType 3): one subfunction per interval of the Domain.
class GOFunctionType3 : public GOFunction {
public:
    explicit GOFunctionType3(const GAObject& dict) : GOFunction(dict) {}
    ~GOFunctionType3() override;

    // How deep stitching functions may nest.
    static constexpr int32_t kMaxDepth = 32;

    int32_t GetFunctionType() const override { return kGOFunctionStitching; }
    // Reads Bounds, Functions and Encode once. GAExWrongObjectType for a
    // Domain other than two numbers, no subfunctions, Bounds or Encode not
    // agreeing with Functions, or a declared Range shorter than the
    // outputs; 1122001 for an element that gives no function, subfunctions
    // of unequal output counts, and a function that contains itself or nests
    // too deep. A failed load leaves the function unloaded.
    void Load();
    const std::vector<GRef<GOFunction>>& GetFunctions();
    // The stitching functions this one reaches through, itself counted.
    int32_t GetDepth();

    // An empty input gives no outputs.
    void Evaluate(const std::vector<double>& in, std::vector<double>& out) override;
    int32_t GetOutputCount() override;
    int32_t GetRangeSize() override;
    std::vector<double> GetRange() override;
    bool CanSetOutputCount(int32_t n) override;
    bool SetOutputCount(int32_t n) override;

private:
    bool loaded = false;
    bool loading = false;
    bool firstEmpty = false;
    bool lastEmpty = false;
    int32_t depth = 1;
    std::vector<double> points;
    std::vector<double> encode;
    std::vector<GRef<GOFunction>> functions;
    std::vector<double> computedRange;
    const std::vector<double>* clip = nullptr;
    std::vector<double> scratchIn;
};
