#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "variables/engine/GvValue.h"

struct _xmlNode;
struct _xmlTextWriter;

class GvEnvironment;
class GvArguments;
class GvOperator;

// Operators inside graphs are shared; handles compare by the instance.
using GvOperatorPtr = std::shared_ptr<GvOperator>;

// Operator addresses mixed, so that the keys of one allocation pattern
// spread over the table.
inline uint32_t GvHashAddress(const void* address) noexcept {
    uint64_t bits = reinterpret_cast<uintptr_t>(address) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(bits >> 32);
}

template <>
struct GHashTraits<GvOperatorPtr> {
    static uint32_t Hash(const GvOperatorPtr& key) noexcept { return GvHashAddress(key.get()); }
    static bool Equal(const GvOperatorPtr& a, const GvOperatorPtr& b) { return a == b; }
};

template <>
struct GHashTraits<const GvOperator*> {
    static uint32_t Hash(const GvOperator* key) noexcept { return GvHashAddress(key); }
    static bool Equal(const GvOperator* a, const GvOperator* b) { return a == b; }
};

// One kind of computation: evaluates in the environment it names from the
// values of its children, and keeps the XML element its data were read from.
class GvOperator {
public:
    GvOperator();
    GvOperator(const GvOperator& other);
    GvOperator& operator=(const GvOperator&) = delete;
    virtual ~GvOperator();

    virtual GName GetID() const = 0;
    // "com.orvanta.environment.default".
    virtual GName GetEnvironmentID() const;
    virtual GvValue Evaluate(GvEnvironment& environment, GvArguments& arguments) = 0;
    virtual std::unique_ptr<GvOperator> Clone() const = 0;
    // Whether the operator has settings to write; false.
    virtual bool Validate() const;
    // Writes the data as content of the element the caller opened; the base
    // writes nothing, version 1.
    virtual void WriteData(_xmlTextWriter* writer, int32_t& version);
    // True exactly for version 1; the element is not read.
    virtual bool ReadData(_xmlNode* element, int32_t version);

    // Keeps a deep copy of the element (or none), stores the version and
    // reads the data; the result of ReadData.
    bool SetData(_xmlNode* element, int32_t version);
    bool IsDataRead() const { return dataRead; }
    bool HasKeptData() const { return keptData != nullptr && !dataChanged; }
    void SetDataChanged();
    bool HasDataToWrite() const { return HasKeptData() || Validate(); }
    // WriteData, or the kept element written back verbatim. Throws
    // GvException 4380112 on a writer error.
    void WriteDataOrCopy(_xmlTextWriter* writer, int32_t& version);
    // Throws GvException 4380112 with the id when result is negative.
    void CheckWriterResult(int result) const;
    int32_t GetDataVersion() const { return dataVersion; }

private:
    void WriteKeptElement(_xmlTextWriter* writer, _xmlNode* element);

    _xmlNode* keptData = nullptr;
    int32_t dataVersion = 1;
    bool dataChanged = false;
    bool dataRead = true;
};

// The arguments of one operator evaluation, each read on demand.
class GvArguments {
public:
    virtual ~GvArguments();
    virtual int32_t GetCount() const = 0;
    virtual GvValue GetValue(int32_t index) = 0;
};

// The context an operator is evaluated in, named by id.
class GvEnvironment {
public:
    virtual ~GvEnvironment();
    virtual GName GetID() const = 0;
    virtual std::unique_ptr<GvEnvironment> Clone() const = 0;
    virtual void Enter();
    virtual void Leave();
};

class GvEnvironmentDefault : public GvEnvironment {
public:
    GName GetID() const override;
    std::unique_ptr<GvEnvironment> Clone() const override;
};

// The ids the engine knows.
namespace GvIds {
extern const GName kEnvironmentDefault;
extern const GName kEnvironmentVariable;
extern const GName kEnvironmentHost;
}  // namespace GvIds

// The process-wide environment prototypes, between the engine's start and
// stop.
class GvEnvironmentRegistry {
public:
    static void Initialize();
    static void Terminate();
    // Null outside the start.
    static GvEnvironmentRegistry* GetInstance();

    // Files the prototype under its id, replacing an earlier one.
    void Add(std::unique_ptr<GvEnvironment> prototype);
    // A clone of the prototype of the id, or null.
    std::unique_ptr<GvEnvironment> Create(const GName& id) const;

private:
    GHashMap<GName, std::unique_ptr<GvEnvironment>> prototypes;
};

// The environments of one variables engine.
class GvEnvironmentMap {
public:
    // Files the environment under its id; one filed there before is released.
    void AddEnvironment(std::unique_ptr<GvEnvironment> environment);
    // The environment of the id, made by the registry on first use. Throws
    // GvException 4380102 when nobody knows the id.
    GvEnvironment& GetEnvironment(const GName& id);

private:
    GHashMap<GName, std::shared_ptr<GvEnvironment>> environments;
};

// Stands for an operator id nobody registered; its evaluation fails with
// GvException 4380103, its data are kept as read.
class GvOperatorUnknown : public GvOperator {
public:
    explicit GvOperatorUnknown(const GName& id) : id(id) {}
    GName GetID() const override { return id; }
    GvValue Evaluate(GvEnvironment& environment, GvArguments& arguments) override;
    std::unique_ptr<GvOperator> Clone() const override;
    bool ReadData(_xmlNode* element, int32_t version) override;

private:
    GName id;
};
