#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GAllocator.h"
#include "base/core/GArray.h"

// The numbers of a colour, of one kind per space family. A value has one
// owner and is copied with Clone.
class GOColorValue : public GFastAllocatable {
public:
    enum Kind : int32_t {
        kRGB = 0,
        kCMYK = 1,
        kTint = 2,
        kLab = 3,
        kIndexed = 4,
        kColorN = 5,
    };

    virtual ~GOColorValue();
    virtual std::unique_ptr<GOColorValue> Clone() const = 0;
    // Same kind and every component equal within the colour tolerance.
    virtual bool IsEqual(const GOColorValue& other) const;
    // Copies the components of a value of this kind; from another kind, its
    // first components, as many as this kind has.
    virtual void Assign(const GOColorValue& other);
    virtual int32_t GetKind() const = 0;
    virtual int32_t GetComponentCount() const = 0;
    // Replaces the array's contents by the components; a one-component kind
    // appends its component instead.
    virtual void GetComponents(GArray<double>& out) const = 0;
    // The components into the array, replacing its contents.
    GArray<double> GetComponentArray() const;
    // Writes count components from values (a kind with a fixed count takes
    // as many as it has and leaves the rest).
    virtual void SetComponents(const double* values, int32_t count) = 0;

protected:
    GOColorValue() = default;
    GOColorValue(const GOColorValue&) = default;
    GOColorValue& operator=(const GOColorValue&) = default;
};

// A value of a fixed number of components.
template <int32_t N, int32_t K>
class GOFixedColorValue : public GOColorValue {
public:
    int32_t GetKind() const override { return K; }
    int32_t GetComponentCount() const override { return N; }
    void GetComponents(GArray<double>& out) const override {
        if (N != 1) out.SetSize(0);
        for (int32_t i = 0; i < N; ++i) out.Append(c[i]);
    }
    void SetComponents(const double* values, int32_t count) override {
        for (int32_t i = 0; i < N && i < count; ++i) c[i] = values[i];
    }

protected:
    double c[N] = {};
};

class GOTintValue : public GOFixedColorValue<1, GOColorValue::kTint> {
public:
    explicit GOTintValue(double tint = 0) { c[0] = tint; }
    std::unique_ptr<GOColorValue> Clone() const override;
    double GetTint() const { return c[0]; }
    void SetTint(double tint) { c[0] = tint; }
};

class GORGBValue : public GOFixedColorValue<3, GOColorValue::kRGB> {
public:
    GORGBValue(double r = 0, double g = 0, double b = 0) { c[0] = r, c[1] = g, c[2] = b; }
    std::unique_ptr<GOColorValue> Clone() const override;
    void GetRGB(double& r, double& g, double& b) const { r = c[0], g = c[1], b = c[2]; }
    void SetRGB(double r, double g, double b) { c[0] = r, c[1] = g, c[2] = b; }
};

// Black by default.
class GOCMYKValue : public GOFixedColorValue<4, GOColorValue::kCMYK> {
public:
    GOCMYKValue(double cyan = 0, double magenta = 0, double yellow = 0, double black = 1) {
        c[0] = cyan, c[1] = magenta, c[2] = yellow, c[3] = black;
    }
    std::unique_ptr<GOColorValue> Clone() const override;
    void GetCMYK(double& cyan, double& magenta, double& yellow, double& black) const {
        cyan = c[0], magenta = c[1], yellow = c[2], black = c[3];
    }
    void SetCMYK(double cyan, double magenta, double yellow, double black) {
        c[0] = cyan, c[1] = magenta, c[2] = yellow, c[3] = black;
    }
};

// L*, a*, b*: compared in that order.
class GOLabValue : public GOFixedColorValue<3, GOColorValue::kLab> {
public:
    GOLabValue(double l = 0, double a = 0, double b = 0) { c[0] = l, c[1] = a, c[2] = b; }
    std::unique_ptr<GOColorValue> Clone() const override;
    void GetLab(double& l, double& a, double& b) const { l = c[0], a = c[1], b = c[2]; }
    void SetLab(double l, double a, double b) { c[0] = l, c[1] = a, c[2] = b; }
};

// An index into a palette. Numbers of other kinds give their first
// component truncated toward zero (saturated to 32 bits).
class GOIndexedValue : public GOColorValue {
public:
    explicit GOIndexedValue(int32_t index = 0) : index(index) {}
    std::unique_ptr<GOColorValue> Clone() const override;
    bool IsEqual(const GOColorValue& other) const override;
    void Assign(const GOColorValue& other) override;
    int32_t GetKind() const override { return kIndexed; }
    int32_t GetComponentCount() const override { return 1; }
    // Appends the index.
    void GetComponents(GArray<double>& out) const override;
    void SetComponents(const double* values, int32_t count) override;
    int32_t GetIndex() const { return index; }
    void SetIndex(int32_t value) { index = value; }

    // A component as an index: truncated toward zero, NaN as 0, saturated.
    static int32_t ToIndex(double component);

private:
    int32_t index;
};

// Any number of components: the neutral form that operators, functions and
// conversions give, which each space re-types when the count fits.
class GOColorNValue : public GOColorValue {
public:
    explicit GOColorNValue(int32_t count = 0);
    explicit GOColorNValue(const GArray<double>& components);
    GOColorNValue(const GOColorNValue& other);
    GOColorNValue(GOColorNValue&& other) noexcept;
    GOColorNValue& operator=(const GOColorNValue& other);
    GOColorNValue& operator=(GOColorNValue&& other) noexcept;
    ~GOColorNValue() override;

    std::unique_ptr<GOColorValue> Clone() const override;
    bool IsEqual(const GOColorValue& other) const override;
    void Assign(const GOColorValue& other) override;
    int32_t GetKind() const override { return kColorN; }
    int32_t GetComponentCount() const override { return components.GetCount(); }
    void GetComponents(GArray<double>& out) const override;
    void SetComponents(const double* values, int32_t count) override;
    void SetComponents(const GArray<double>& values);
    const GArray<double>& GetArray() const { return components; }

private:
    GArray<double> components;
};
