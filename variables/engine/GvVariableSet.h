#pragma once

#include <cstdint>
#include <memory>

#include "base/core/GArray.h"
#include "base/core/GBuffer.h"
#include "base/core/GHashMap.h"
#include "base/core/GName.h"
#include "base/core/GString.h"
#include "base/core/GSubjectT.h"
#include "presets/database/GxfXml.h"
#include "presets/database/GxfXmlPreset.h"
#include "variables/engine/GvOperatorGraph.h"
#include "variables/engine/GvValue.h"

class GFileType;
class GvVariable;
class GvVariableSet;

// Watches the graph of one variable of a set for the set: one watch per
// graph keeps attaching and detaching independent of the set's size.
class GvGraphWatch : public GObserverT<> {
public:
    GvGraphWatch(GvVariableSet& set, const GvVariable& variable) : set(set), variable(variable) {}
    void Update(GSubjectT<>* subject) override;
    using GObserverT<>::Update;

private:
    GvVariableSet& set;
    const GvVariable& variable;
};

using GvOperatorGraphPtr = std::shared_ptr<GvOperatorGraph>;

// The variable type ids the engine knows.
namespace GvVariableTypeIds {
extern const GName kInvalid;
extern const GName kInline;
extern const GName kRuleBased;
extern const GName kCalculationBased;
}  // namespace GvVariableTypeIds

// One variable of a set: its name, localised names and descriptions, source
// type and version, result type, default unit and operator graph. Changes
// go through the set, which announces them.
class GvVariable {
public:
    GvVariable();
    // Copies every field; the graph becomes a copy of its own that shares
    // the operators.
    GvVariable(const GvVariable& other);
    GvVariable& operator=(const GvVariable& other);
    ~GvVariable();

    const GString& GetName() const { return name; }
    const GName& GetSourceType() const { return sourceType; }
    int32_t GetSourceVersion() const { return sourceVersion; }
    GvVariableTypes::Result GetResultType() const { return resultType; }
    const GString& GetDefaultUnit() const { return defaultUnit; }
    // The texts for the current language.
    const GString& GetUserReadableName() const;
    const GString& GetDescription() const;
    const GxfLocalizedTextList& GetUserReadableNames() const { return userReadableNames; }
    const GxfLocalizedTextList& GetDescriptions() const { return descriptions; }
    // Null only for a record made without graph.
    GvOperatorGraph* GetGraph() const { return graph.get(); }
    GvOperatorGraphPtr GetGraphHandle() const { return graph; }

private:
    friend class GvVariableSet;

    GString name;
    GxfLocalizedTextList userReadableNames;
    GxfLocalizedTextList descriptions;
    GName sourceType;
    int32_t sourceVersion = 1;
    GvVariableTypes::Result resultType = GvVariableTypes::kNumber;
    GString defaultUnit;
    GvOperatorGraphPtr graph;
    // While a set holds the record; never copied.
    std::unique_ptr<GvGraphWatch> watch;
};

using GvVariablePtr = std::shared_ptr<GvVariable>;

// The record of variable-set files (file type 42).
GFileType* GetVariableSetFileType();

// One variable set: named variables in order, each with its operator
// graph, kept as an XML preset. Every change is announced through the
// subject of its payload:
//   0 rename (old, new)            GSubjectT<GString, GString>
//   1 removed, 2 added (name)      GSubjectT<GString>
//   3 result type                  GSubjectT<GString, GvVariableTypes::Result>
//   4 source type                  GSubjectT<GString, GName>
//   5 source version               GSubjectT<GString, int>
//   6 default unit (name, unit)    GSubjectT<GString, GString>
//   7 graph (name; true when replaced, false when it changed inside)
//                                  GSubjectT<GString, bool>
//   8 modified flag                GSubjectT<bool>
// Names compare exactly; an operation on a name the set does not hold
// throws GvException 4380101 (RemoveVariable excepted).
class GvVariableSet : public GObserverT<>,
                      public GSubjectT<bool>,
                      public GSubjectT<GString>,
                      public GSubjectT<GString, bool>,
                      public GSubjectT<GString, int>,
                      public GSubjectT<GString, GString>,
                      public GSubjectT<GString, GName>,
                      public GSubjectT<GString, GvVariableTypes::Result>,
                      public GxfXmlPreset {
public:
    enum Aspect : int32_t {
        kRenamed = 0,
        kRemoved = 1,
        kAdded = 2,
        kResultTypeChanged = 3,
        kSourceTypeChanged = 4,
        kSourceVersionChanged = 5,
        kDefaultUnitChanged = 6,
        kGraphChanged = 7,
        kModifiedChanged = 8
    };

    GvVariableSet();
    ~GvVariableSet() override;

    void GetVariableNames(GArray<GString>& out) const;
    void GetUserReadableNames(GArray<GString>& out) const;
    // -1: every name; else the names of that result type or of Variant.
    void GetVariableNamesOfType(int32_t resultType, GArray<GString>& out) const;
    bool HasVariable(const GString& name) const;
    void CheckVariable(const GString& name) const;
    const GvVariable& GetVariable(const GString& name) const;
    GvVariablePtr FindVariable(const GString& name) const;
    int32_t GetVariableCount() const { return names.GetCount(); }

    // The base, or the base with " 2", " 3", ... while that name is taken.
    GString MakeUniqueName(const GString& base) const;

    // The name arguments marked "in place" are trimmed and come back as the
    // name used.
    void AddVariable(GString& name, const GName& sourceType, GvVariableTypes::Result resultType);
    void DuplicateVariable(const GString& name, GString& newName);
    void RemoveVariable(const GString& name);
    void RenameVariable(const GString& oldName, GString& newName);
    // Both indexes within the set order.
    void MoveVariable(int32_t from, int32_t to);
    void SetUserReadableName(const GString& name, const GString& text);
    void SetVariableDescription(const GString& name, const GString& text);
    void SetUserReadableNames(const GString& name, const GxfLocalizedTextList& texts);
    void SetVariableDescriptions(const GString& name, const GxfLocalizedTextList& texts);
    void SetResultType(const GString& name, GvVariableTypes::Result resultType);
    void SetDefaultUnit(const GString& name, const GString& unit);
    void SetSourceVersion(const GString& name, int32_t version);
    // Another type discards the graph: the variable gets an empty one.
    void SetSourceType(const GString& name, const GName& sourceType);
    void SetGraph(const GString& name, const GvOperatorGraphPtr& graph);
    // A graph of one constant of the value.
    void SetValue(const GString& name, const GvVariant& value);

    // GxfXmlPreset.
    GFileType* GetFileType() const override;
    void SetModified(bool modified) override;

    // Announces 7 with (name, false) and marks the set modified.
    void GraphChanged(const GvVariable& variable);

    // Content hiding: an encrypted set writes its variables and operators as
    // one "Encrypted" element, AES-encrypted with a key made from the
    // password digest, its salt and the content-key constant. Anyone who
    // holds the constant can read the content without the password; the
    // password guards only what an editor lets a user change.
    bool IsEncrypted() const { return encrypted; }
    // Marks the set modified when the flag changes.
    void SetEncrypted(bool encrypted);
    bool HasPassword() const { return passwordDigest.GetLength() > 0; }
    // Nothing when the password is already the one set; otherwise a new salt
    // and digest, and the set is marked modified.
    void SetPassword(const GString& password);
    // False when no password is set; compares in constant time.
    bool CheckPassword(const GString& password) const;
    const GBuffer& GetPasswordDigest() const { return passwordDigest; }
    const GBuffer& GetPasswordSalt() const { return passwordSalt; }

    // The 16-byte content-key constant every writer and reader shares. The
    // default comes from the build (VANDREL_VARIABLE_SET_CONTENT_KEY); an
    // installation sets its own before any set is read or written. Another
    // length throws GvException 4380114.
    static void SetContentKeyConstant(const GBuffer& constant);
    static GBuffer GetContentKeyConstant();
    // The sealed header's length before the payload.
    static constexpr int32_t kSealedHeaderLength = 64;

protected:
    // GObserverT<>: a graph of a variable changed.
    void Update(GSubjectT<>* subject) override;
    using GObserverT<>::Update;

    // "Variables", "Operators" and "Encrypted"; other elements are ignored.
    void ReadElement(xmlNodePtr node) override;
    void WriteElements(xmlTextWriterPtr writer) override;
    void BeginRead() override;
    // Builds the variables read: the first of a name wins. Encrypted content,
    // when read, replaces them; a set whose content does not decrypt or
    // parse becomes invalid.
    void EndRead() override;
    void BeginWrite() override;

private:
    GvVariable& Require(const GString& name) const;
    void Watch(GvVariable& variable);
    void Unwatch(GvVariable& variable);
    // Appends, inserts, attaches, announces 2 and marks modified.
    void Insert(const GvVariablePtr& variable);
    void Clear();

    template <class... T>
    void Announce(int32_t aspect, const T&... values) {
        static_cast<GSubjectT<T...>*>(this)->Notify(aspect, values...);
    }

    void ReadVariable(xmlNodePtr element);
    void ReadOperator(xmlNodePtr element);
    // The graph of the operators reached from the GUID. A child that would
    // close a cycle is left out, and the set gets a warning.
    void BuildGraph(int32_t guid, GvOperatorGraph& graph);
    void WriteContent(xmlTextWriterPtr writer);
    void ClearReadingState();
    // Throws the preset layer's write error for a set without a password.
    void WriteEncryptedContent(xmlTextWriterPtr writer);
    // Checks the sealed header; a mismatch or short data makes the set
    // invalid. Bad hexadecimal text throws GSimpleException 2452.
    void ReadEncrypted(xmlNodePtr element);
    // Decrypts and reads the kept payload; false when that fails.
    bool ReadPayload();
    // Takes the variables, names and descriptions of other, which is left
    // empty.
    void TakeContent(GvVariableSet& other);

    struct PendingVariable {
        GvVariablePtr variable;
        int32_t rootGuid = -1;
    };

    GArray<GString> names;
    GHashMap<GString, GvVariablePtr> variables;
    GArray<PendingVariable> pendingVariables;
    GHashMap<int32_t, GvOperatorPtr> operatorsByGuid;
    GHashMap<int32_t, GArray<int32_t>> childGuidsByGuid;

    GBuffer passwordDigest;
    GBuffer passwordSalt;
    bool encrypted = false;
    // While writing or reading the plain document inside the sealed form.
    bool inner = false;
    GBuffer pendingPayload;
    GBuffer headerDigest;
    GBuffer headerSalt;
    bool hasPendingPayload = false;
};
