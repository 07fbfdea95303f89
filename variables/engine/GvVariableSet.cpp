#include "variables/engine/GvVariableSet.h"

#include "base/io/GFileTypeRegistry.h"
#include "base/io/GLocalizedString.h"
#include "variables/engine/GvException.h"
#include "variables/engine/GvOperatorConstant.h"

namespace GvVariableTypeIds {
const GName kInvalid("com.orvanta.variabletype.invalid");
const GName kInline("com.orvanta.variabletype.inline");
const GName kRuleBased("com.orvanta.variabletype.rulebased");
const GName kCalculationBased("com.orvanta.variabletype.calculationbased");
}  // namespace GvVariableTypeIds

namespace {

constexpr int32_t kVariableSetFileType = 42;
constexpr int32_t kMessageNewVariable = 4380200;
constexpr int32_t kMessageCopy = 4380201;
const char* const kNamespaceURI = "http://www.orvanta.com/variableset";

GString Trimmed(const GString& text) {
    GString out(text);
    GString::TrimLeft(out);
    GString::TrimRight(out);
    return out;
}

}  // namespace

GvVariable::GvVariable()
    : sourceType(GvVariableTypeIds::kInline), defaultUnit("pt"), graph(std::make_shared<GvOperatorGraph>()) {}

GvVariable::GvVariable(const GvVariable& other)
    : name(other.name),
      userReadableNames(other.userReadableNames),
      descriptions(other.descriptions),
      sourceType(other.sourceType),
      sourceVersion(other.sourceVersion),
      resultType(other.resultType),
      defaultUnit(other.defaultUnit),
      graph(other.graph ? std::make_shared<GvOperatorGraph>(*other.graph) : nullptr) {}

GvVariable& GvVariable::operator=(const GvVariable& other) {
    if (this == &other) return *this;
    GvVariable copy(other);
    name = copy.name;
    userReadableNames = copy.userReadableNames;
    descriptions = copy.descriptions;
    sourceType = copy.sourceType;
    sourceVersion = copy.sourceVersion;
    resultType = copy.resultType;
    defaultUnit = copy.defaultUnit;
    graph = std::move(copy.graph);
    return *this;
}

const GString& GvVariable::GetUserReadableName() const { return GxfXml::GetLocalizedText(userReadableNames); }

const GString& GvVariable::GetDescription() const { return GxfXml::GetLocalizedText(descriptions); }

GFileType* GetVariableSetFileType() { return GFileTypeRegistry::FindByID(kVariableSetFileType); }

GvVariableSet::GvVariableSet() : GxfXmlPreset(GString("VariableSet"), GString(kNamespaceURI), 2) {}

GvVariableSet::~GvVariableSet() { Clear(); }

void GvVariableSet::Clear() {
    for (const GString& name : names) {
        const GvVariablePtr* variable = variables.Find(name);
        if (variable && (*variable)->graph) (*variable)->graph->Detach(this);
    }
    names.SetSize(0);
    variables.RemoveAll();
}

GFileType* GvVariableSet::GetFileType() const { return GetVariableSetFileType(); }

void GvVariableSet::GetVariableNames(GArray<GString>& out) const { out = names; }

void GvVariableSet::GetUserReadableNames(GArray<GString>& out) const {
    out.SetSize(0);
    for (const GString& name : names) out.Append(Require(name).GetUserReadableName());
}

void GvVariableSet::GetVariableNamesOfType(int32_t resultType, GArray<GString>& out) const {
    out.SetSize(0);
    for (const GString& name : names) {
        GvVariableTypes::Result type = Require(name).resultType;
        if (resultType == -1 || type == resultType || type == GvVariableTypes::kVariant) out.Append(name);
    }
}

bool GvVariableSet::HasVariable(const GString& name) const { return variables.Find(name) != nullptr; }

void GvVariableSet::CheckVariable(const GString& name) const { Require(name); }

GvVariable& GvVariableSet::Require(const GString& name) const {
    const GvVariablePtr* variable = variables.Find(name);
    if (!variable) {
        GString setName;
        GetName(setName);
        throw GvException(GvMessage::kUnknownVariable, setName, name);
    }
    return **variable;
}

const GvVariable& GvVariableSet::GetVariable(const GString& name) const { return Require(name); }

GvVariablePtr GvVariableSet::FindVariable(const GString& name) const {
    const GvVariablePtr* variable = variables.Find(name);
    return variable ? *variable : GvVariablePtr();
}

GString GvVariableSet::MakeUniqueName(const GString& base) const {
    GString candidate(base);
    for (int n = 2; HasVariable(candidate); ++n) candidate = base + GString(" ") + GString(n);
    return candidate;
}

void GvVariableSet::Insert(const GvVariablePtr& variable) {
    names.Append(variable->name);
    variables.Set(variable->name, variable);
    if (variable->graph) variable->graph->Attach(this, 0);
    Announce(kAdded, variable->name);
    SetModified(true);
}

void GvVariableSet::AddVariable(GString& name, const GName& sourceType, GvVariableTypes::Result resultType) {
    GString wanted = Trimmed(name);
    if (wanted.IsEmpty()) wanted = GLocalizedString(kMessageNewVariable).GetText();
    name = MakeUniqueName(wanted);
    auto variable = std::make_shared<GvVariable>();
    variable->name = name;
    variable->sourceType = sourceType;
    variable->resultType = resultType;
    Insert(variable);
}

void GvVariableSet::DuplicateVariable(const GString& name, GString& newName) {
    const GvVariable& original = Require(name);
    GString wanted = Trimmed(newName);
    if (wanted.IsEmpty()) wanted = name + GString(" ") + GLocalizedString(kMessageCopy).GetText();
    newName = MakeUniqueName(wanted);
    auto copy = std::make_shared<GvVariable>(original);
    copy->name = newName;
    Insert(copy);
}

void GvVariableSet::RemoveVariable(const GString& name) {
    const GvVariablePtr* found = variables.Find(name);
    if (found) {
        GvVariablePtr variable = *found;
        if (variable->graph) variable->graph->Detach(this);
        for (int32_t i = 0; i < names.GetCount(); ++i) {
            if (names[i] == name) {
                names.RemoveAt(i);
                break;
            }
        }
        variables.Remove(name);
    }
    Announce(kRemoved, name);
    SetModified(true);
}

void GvVariableSet::RenameVariable(const GString& oldName, GString& newName) {
    GString old = Trimmed(oldName);
    GvVariablePtr variable = FindVariable(old);
    if (!variable) Require(old);
    GString wanted = Trimmed(newName);
    if (wanted.IsEmpty()) wanted = old;
    if (wanted == old) {
        newName = old;
        return;
    }
    newName = MakeUniqueName(wanted);
    variable->name = newName;
    for (GString& entry : names) {
        if (entry == old) {
            entry = newName;
            break;
        }
    }
    variables.Set(newName, variable);
    variables.Remove(old);
    Announce(kRenamed, old, newName);
    SetModified(true);
}

void GvVariableSet::MoveVariable(int32_t from, int32_t to) {
    if (from == to) return;
    GString name = names[from];
    names.RemoveAt(from);
    names.InsertAt(to, name);
    SetModified(true);
}

void GvVariableSet::SetUserReadableName(const GString& name, const GString& text) {
    GvVariable& variable = Require(name);
    if (GxfXml::GetLocalizedText(variable.userReadableNames) == text) return;
    GxfXml::SetLocalizedText(variable.userReadableNames, text);
    SetModified(true);
}

void GvVariableSet::SetVariableDescription(const GString& name, const GString& text) {
    GvVariable& variable = Require(name);
    if (GxfXml::GetLocalizedText(variable.descriptions) == text) return;
    GxfXml::SetLocalizedText(variable.descriptions, text);
    SetModified(true);
}

void GvVariableSet::SetUserReadableNames(const GString& name, const GxfLocalizedTextList& texts) {
    GvVariable& variable = Require(name);
    if (GxfXml::SameLocalizedTexts(variable.userReadableNames, texts)) return;
    variable.userReadableNames = texts;
    SetModified(true);
}

void GvVariableSet::SetVariableDescriptions(const GString& name, const GxfLocalizedTextList& texts) {
    GvVariable& variable = Require(name);
    if (GxfXml::SameLocalizedTexts(variable.descriptions, texts)) return;
    variable.descriptions = texts;
    SetModified(true);
}

void GvVariableSet::SetResultType(const GString& name, GvVariableTypes::Result resultType) {
    GvVariable& variable = Require(name);
    if (variable.resultType == resultType) return;
    variable.resultType = resultType;
    Announce(kResultTypeChanged, variable.name, resultType);
    SetModified(true);
}

void GvVariableSet::SetDefaultUnit(const GString& name, const GString& unit) {
    GvVariable& variable = Require(name);
    if (variable.defaultUnit == unit) return;
    variable.defaultUnit = unit;
    Announce(kDefaultUnitChanged, variable.name, unit);
    SetModified(true);
}

void GvVariableSet::SetSourceVersion(const GString& name, int32_t version) {
    GvVariable& variable = Require(name);
    if (variable.sourceVersion == version) return;
    variable.sourceVersion = version;
    Announce(kSourceVersionChanged, variable.name, version);
    SetModified(true);
}

void GvVariableSet::SetSourceType(const GString& name, const GName& sourceType) {
    GvVariable& variable = Require(name);
    if (variable.sourceType == sourceType) return;
    if (variable.graph) variable.graph->Detach(this);
    variable.graph = std::make_shared<GvOperatorGraph>();
    variable.sourceType = sourceType;
    Announce(kSourceTypeChanged, variable.name, sourceType);
    Announce(kGraphChanged, variable.name, true);
    variable.graph->Attach(this, 0);
    SetModified(true);
}

void GvVariableSet::SetGraph(const GString& name, const GvOperatorGraphPtr& graph) {
    GvVariable& variable = Require(name);
    if (variable.graph == graph) return;
    if (variable.graph) variable.graph->Detach(this);
    variable.graph = graph;
    if (graph) graph->Attach(this, 0);
    Announce(kGraphChanged, variable.name, true);
    SetModified(true);
}

void GvVariableSet::SetValue(const GString& name, const GvVariant& value) {
    auto graph = std::make_shared<GvOperatorGraph>();
    graph->AddOperator(std::make_shared<GvOperatorConstant>(value, true, false, GArray<GvPredefinedValue>()));
    SetGraph(name, graph);
}

void GvVariableSet::Update(GSubjectT<>* subject) {
    GArray<GString> changed;
    for (const GString& name : names) {
        const GvVariablePtr* variable = variables.Find(name);
        if (variable && (*variable)->graph.get() == subject) changed.Append(name);
    }
    for (const GString& name : changed) Announce(kGraphChanged, name, false);
    if (!changed.IsEmpty()) SetModified(true);
}

void GvVariableSet::SetModified(bool modified) {
    if (IsModified() == modified) return;
    GxfXmlPreset::SetModified(modified);
    Announce(kModifiedChanged, modified);
}

void GvVariableSet::BeginRead() { Clear(); }

void GvVariableSet::EndRead() {}

void GvVariableSet::BeginWrite() {}

void GvVariableSet::ReadElement(xmlNodePtr node) { (void)node; }

void GvVariableSet::WriteElements(xmlTextWriterPtr writer) { (void)writer; }
