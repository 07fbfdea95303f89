#include "variables/engine/GvVariableSet.h"

#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <cstring>

#include "base/core/GException.h"
#include "base/io/GEncoding.h"
#include "base/io/GFileTypeRegistry.h"
#include "base/io/GLocalizedString.h"
#include "presets/database/GfmInfoRecord.h"
#include "presets/database/GfmMessages.h"
#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvException.h"
#include "variables/engine/GvOperatorConstant.h"
#include "variables/engine/GvOperatorEngine.h"

namespace GvVariableTypeIds {
const GName kInvalid("com.orvanta.variabletype.invalid");
const GName kInline("com.orvanta.variabletype.inline");
const GName kRuleBased("com.orvanta.variabletype.rulebased");
const GName kCalculationBased("com.orvanta.variabletype.calculationbased");
}  // namespace GvVariableTypeIds

namespace {

constexpr int32_t kVariableSetFileType = 42;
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

GvVariable::~GvVariable() = default;

const GString& GvVariable::GetUserReadableName() const { return GxfXml::GetLocalizedText(userReadableNames); }

const GString& GvVariable::GetDescription() const { return GxfXml::GetLocalizedText(descriptions); }

GFileType* GetVariableSetFileType() { return GFileTypeRegistry::FindByID(kVariableSetFileType); }

GvVariableSet::GvVariableSet() : GxfXmlPreset(GString("VariableSet"), GString(kNamespaceURI), 2) {}

GvVariableSet::~GvVariableSet() { Clear(); }

void GvVariableSet::Clear() {
    for (const GString& name : names) {
        const GvVariablePtr* variable = variables.Find(name);
        if (variable) Unwatch(**variable);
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
    Watch(*variable);
    Announce(kAdded, variable->name);
    SetModified(true);
}

void GvVariableSet::AddVariable(GString& name, const GName& sourceType, GvVariableTypes::Result resultType) {
    GString wanted = Trimmed(name);
    if (wanted.IsEmpty()) wanted = GLocalizedString(GvMessage::kNewVariable).GetText();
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
    if (wanted.IsEmpty()) wanted = name + GString(" ") + GLocalizedString(GvMessage::kCopy).GetText();
    newName = MakeUniqueName(wanted);
    auto copy = std::make_shared<GvVariable>(original);
    copy->name = newName;
    Insert(copy);
}

void GvVariableSet::RemoveVariable(const GString& name) {
    const GvVariablePtr* found = variables.Find(name);
    if (found) {
        GvVariablePtr variable = *found;
        Unwatch(*variable);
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
    Unwatch(variable);
    variable.graph = std::make_shared<GvOperatorGraph>();
    variable.sourceType = sourceType;
    Announce(kSourceTypeChanged, variable.name, sourceType);
    Announce(kGraphChanged, variable.name, true);
    Watch(variable);
    SetModified(true);
}

void GvVariableSet::SetGraph(const GString& name, const GvOperatorGraphPtr& graph) {
    GvVariable& variable = Require(name);
    if (variable.graph == graph) return;
    Unwatch(variable);
    variable.graph = graph;
    Watch(variable);
    Announce(kGraphChanged, variable.name, true);
    SetModified(true);
}

void GvVariableSet::SetValue(const GString& name, const GvVariant& value) {
    auto graph = std::make_shared<GvOperatorGraph>();
    graph->AddOperator(std::make_shared<GvOperatorConstant>(value, true, false, GArray<GvPredefinedValue>()));
    SetGraph(name, graph);
}

void GvGraphWatch::Update(GSubjectT<>* subject) {
    (void)subject;
    set.GraphChanged(variable);
}

void GvVariableSet::Watch(GvVariable& variable) {
    if (!variable.graph) return;
    if (!variable.watch) variable.watch = std::make_unique<GvGraphWatch>(*this, variable);
    variable.graph->Attach(variable.watch.get(), 0);
}

void GvVariableSet::Unwatch(GvVariable& variable) {
    if (variable.graph && variable.watch) variable.graph->Detach(variable.watch.get());
}

void GvVariableSet::GraphChanged(const GvVariable& variable) {
    Announce(kGraphChanged, variable.name, false);
    SetModified(true);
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

void GvVariableSet::ClearReadingState() {
    pendingVariables.SetSize(0);
    operatorsByGuid.RemoveAll();
    childGuidsByGuid.RemoveAll();
    hasPendingPayload = false;
    pendingPayload = GBuffer();
    headerDigest = GBuffer();
    headerSalt = GBuffer();
}

void GvVariableSet::BeginRead() {
    Clear();
    ClearReadingState();
    passwordDigest = GBuffer();
    passwordSalt = GBuffer();
    encrypted = false;
}

namespace {

bool IsElement(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE && node->name &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

int32_t ReadInteger(xmlNodePtr node) { return GfmInfoRecord::LeadingInteger(GxfXmlNodeText(node, true)); }

const xmlChar* Chars(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

}  // namespace

void GvVariableSet::ReadElement(xmlNodePtr node) {
    if (IsElement(node, "Variables")) {
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) ReadVariable(child);
        }
    } else if (IsElement(node, "Operators")) {
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) ReadOperator(child);
        }
    } else if (IsElement(node, "Encrypted")) {
        ReadEncrypted(node);
    }
}

void GvVariableSet::ReadVariable(xmlNodePtr element) {
    PendingVariable pending;
    pending.variable = std::make_shared<GvVariable>();
    GvVariable& variable = *pending.variable;
    GxfLocalizedTextIndex readableIndex(variable.userReadableNames);
    GxfLocalizedTextIndex descriptionIndex(variable.descriptions);
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (IsElement(child, "Name")) {
            variable.name = GxfXmlNodeText(child, true);
        } else if (IsElement(child, "UserReadableName")) {
            readableIndex.Read(child);
        } else if (IsElement(child, "Description")) {
            descriptionIndex.Read(child);
        } else if (IsElement(child, "ResultType")) {
            const int32_t type =
                GvVariableTypes::ResultFromString(GxfXmlNodeText(child, true).ToBuffer(GEncoding::GetUTF8()));
            variable.resultType = static_cast<GvVariableTypes::Result>(type);
        } else if (IsElement(child, "DefaultUnit")) {
            variable.defaultUnit = GxfXmlNodeText(child, true);
            if (variable.defaultUnit.IsEmpty()) variable.defaultUnit = GString("pt");
        } else if (IsElement(child, "SourceType")) {
            const GBuffer id = GxfXmlNodeText(child, true).ToBuffer(GEncoding::GetUTF8());
            variable.sourceType = GName(id.GetCString());
        } else if (IsElement(child, "SourceVersion")) {
            variable.sourceVersion = ReadInteger(child);
        } else if (IsElement(child, "OperatorID")) {
            pending.rootGuid = ReadInteger(child);
        }
    }
    variable.name = Trimmed(variable.name);
    if (variable.name.IsEmpty()) return;
    pendingVariables.Append(pending);
}

void GvVariableSet::ReadOperator(xmlNodePtr element) {
    GBuffer type;
    int32_t guid = -1;
    int32_t version = 1;
    xmlNodePtr data = nullptr;
    GArray<int32_t> children;
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (IsElement(child, "OperatorType")) {
            type = GxfXmlNodeText(child, true).ToBuffer(GEncoding::GetUTF8());
        } else if (IsElement(child, "GUID")) {
            guid = ReadInteger(child);
        } else if (IsElement(child, "OperatorVersion")) {
            version = ReadInteger(child);
        } else if (IsElement(child, "Value") || IsElement(child, "ValueType")) {
            data = element;
        } else if (IsElement(child, "OperatorData")) {
            data = child;
        } else if (IsElement(child, "Children")) {
            for (xmlNodePtr id = child->children; id; id = id->next) {
                if (IsElement(id, "OperatorID")) children.Append(ReadInteger(id));
            }
        }
    }
    if (guid < 0) return;
    GvOperatorPtr op(
        GvOperatorEngine::CreateOperator(GvOperatorEngine::GetInstance(), GName(type.GetCString())));
    op->SetData(data, version);
    operatorsByGuid.Set(guid, op);
    childGuidsByGuid.Set(guid, children);
}

namespace {

// One operator on the path of the walk, and the next of its children.
struct BuildFrame {
    GvOperatorPtr op;
    const GArray<int32_t>* children;
    int32_t next;
};

}  // namespace

void GvVariableSet::BuildGraph(int32_t guid, GvOperatorGraph& graph) {
    const GvOperatorPtr* root = operatorsByGuid.Find(guid);
    if (!root) return;
    static const GArray<int32_t> kNoChildren;
    auto childrenOf = [this](int32_t id) {
        const GArray<int32_t>* list = childGuidsByGuid.Find(id);
        return list ? list : &kNoChildren;
    };
    GSet<const GvOperator*> visited;
    GSet<const GvOperator*> onPath;
    GArray<BuildFrame> path;
    graph.AddOperator(*root);
    visited.Insert(root->get());
    onPath.Insert(root->get());
    path.Append(BuildFrame{*root, childrenOf(guid), 0});
    bool cycleDropped = false;
    while (!path.IsEmpty()) {
        BuildFrame& frame = path[path.GetCount() - 1];
        if (frame.next >= frame.children->GetCount()) {
            onPath.Remove(frame.op.get());
            path.RemoveLast();
            continue;
        }
        const int32_t index = frame.next++;
        const int32_t childGuid = (*frame.children)[index];
        const GvOperatorPtr* child = operatorsByGuid.Find(childGuid);
        if (!child) continue;
        if (onPath.Find(child->get())) {
            cycleDropped = true;
            continue;
        }
        GvOperatorPtr parent = frame.op;
        GvOperatorPtr childOp = *child;
        graph.SetChild(parent, index, childOp);
        if (visited.Find(childOp.get())) continue;
        visited.Insert(childOp.get());
        onPath.Insert(childOp.get());
        // The frame reference is not used after this append.
        path.Append(BuildFrame{childOp, childrenOf(childGuid), 0});
    }
    if (cycleDropped) AddWarning(GString("Operator graph has cycli."));
}

void GvVariableSet::EndRead() {
    try {
        if (hasPendingPayload) {
            // The encrypted content wins over plain elements beside it. A
            // set whose content is lost must not be saved as empty.
            pendingVariables.SetSize(0);
            if (!ReadPayload()) MarkInvalid();
        }
        for (const PendingVariable& pending : pendingVariables) {
            const GvVariablePtr& variable = pending.variable;
            if (HasVariable(variable->name)) continue;
            variable->graph->BeginChanges();
            BuildGraph(pending.rootGuid, *variable->graph);
            variable->graph->EndChanges();
            names.Append(variable->name);
            variables.Set(variable->name, variable);
        }
        for (const GString& name : names) {
            const GvVariablePtr* variable = variables.Find(name);
            if (variable) Watch(**variable);
        }
    } catch (...) {
        ClearReadingState();
        // A set read only in part must not be saved over its file.
        MarkInvalid();
        throw;
    }
    ClearReadingState();
}

void GvVariableSet::BeginWrite() { SetVersion(encrypted && !inner ? 2 : 1); }

void GvVariableSet::WriteElements(xmlTextWriterPtr writer) {
    if (encrypted && !inner) {
        WriteEncryptedContent(writer);
    } else {
        WriteContent(writer);
    }
}

namespace {

void Check(int result) {
    if (result < 0) throw GCustomException(GfmMessageCode::kXmlWriteError);
}

void WriteText(xmlTextWriterPtr writer, const char* name, const GString& text) {
    Check(xmlTextWriterStartElement(writer, Chars(name)));
    Check(GxfXmlWriteString(writer, text));
    Check(xmlTextWriterEndElement(writer));
}

void WriteNumber(xmlTextWriterPtr writer, const char* name, int32_t value) {
    Check(xmlTextWriterWriteElement(writer, Chars(name), Chars(GBuffer(value).GetCString())));
}

// The operators of a document with their GUIDs, numbered depth first from
// each variable's root.
class Numbering {
public:
    struct Entry {
        GvOperatorPtr op;
        int32_t guid;
    };

    // The GUID of the root, -1 for none.
    int32_t Number(const GvOperatorGraph& graph, const GvOperatorPtr& root) {
        if (!root) return -1;
        GHashMap<const GvOperator*, int32_t> visited;
        struct Frame {
            GvOperatorPtr op;
            int32_t guid;
            int32_t next;
        };
        GArray<Frame> path;
        const int32_t rootGuid = Add(root, visited);
        path.Append(Frame{root, rootGuid, 0});
        while (!path.IsEmpty()) {
            Frame& frame = path[path.GetCount() - 1];
            const GvOperatorList& children = graph.GetChildren(frame.op);
            if (frame.next >= children.GetCount()) {
                path.RemoveLast();
                continue;
            }
            const int32_t index = frame.next++;
            GArray<int32_t>& list = *childGuids.Find(frame.guid);
            const GvOperatorPtr& child = children[index];
            if (!child) {
                list.Append(-1);
                continue;
            }
            if (const int32_t* known = visited.Find(child.get())) {
                list.Append(*known);
                continue;
            }
            const int32_t guid = Add(child, visited);
            // Add may grow childGuids: the list is looked up again.
            childGuids.Find(frame.guid)->Append(guid);
            GvOperatorPtr childOp = child;
            path.Append(Frame{childOp, guid, 0});
        }
        return rootGuid;
    }

    const GArray<Entry>& GetEntries() const { return entries; }
    const GArray<int32_t>& ChildrenOf(int32_t guid) const { return *childGuids.Find(guid); }

private:
    int32_t Add(const GvOperatorPtr& op, GHashMap<const GvOperator*, int32_t>& visited) {
        const int32_t guid = entries.GetCount() + 1;
        entries.Append(Entry{op, guid});
        visited.Set(op.get(), guid);
        childGuids.Set(guid, GArray<int32_t>());
        return guid;
    }

    GArray<Entry> entries;
    GHashMap<int32_t, GArray<int32_t>> childGuids;
};

}  // namespace

void GvVariableSet::WriteContent(xmlTextWriterPtr writer) {
    Numbering numbering;
    if (!names.IsEmpty()) {
        Check(xmlTextWriterStartElement(writer, Chars("Variables")));
        for (const GString& name : names) {
            const GvVariable& variable = Require(name);
            Check(xmlTextWriterStartElement(writer, Chars("Variable")));
            WriteText(writer, "Name", variable.name);
            GxfXml::WriteLocalizedText(variable.userReadableNames, writer, "UserReadableName");
            GxfXml::WriteLocalizedText(variable.descriptions, writer, "Description");
            WriteText(writer, "ResultType", GvVariableTypes::ResultToString(variable.resultType));
            if (variable.defaultUnit != GString("pt")) WriteText(writer, "DefaultUnit", variable.defaultUnit);
            const GBuffer& sourceType = variable.sourceType.GetText();
            WriteText(writer, "SourceType", GString::FromUTF8(sourceType.GetData(), sourceType.GetLength()));
            WriteNumber(writer, "SourceVersion", variable.sourceVersion);
            if (variable.graph) {
                const int32_t rootGuid = numbering.Number(*variable.graph, variable.graph->GetRoot());
                if (rootGuid >= 0) WriteNumber(writer, "OperatorID", rootGuid);
            }
            Check(xmlTextWriterEndElement(writer));
        }
        Check(xmlTextWriterEndElement(writer));
    }
    if (numbering.GetEntries().IsEmpty()) return;
    Check(xmlTextWriterStartElement(writer, Chars("Operators")));
    for (const Numbering::Entry& entry : numbering.GetEntries()) {
        GvOperator& op = *entry.op;
        Check(xmlTextWriterStartElement(writer, Chars("Operator")));
        const GBuffer& id = op.GetID().GetText();
        WriteText(writer, "OperatorType", GString::FromUTF8(id.GetData(), id.GetLength()));
        WriteNumber(writer, "GUID", entry.guid);
        if (op.HasDataToWrite()) {
            int32_t version = 1;
            Check(xmlTextWriterStartElement(writer, Chars("OperatorData")));
            op.WriteDataOrCopy(writer, version);
            Check(xmlTextWriterEndElement(writer));
            Check(xmlTextWriterSetIndent(writer, 1));
            Check(xmlTextWriterSetIndentString(writer, Chars("  ")));
            WriteNumber(writer, "OperatorVersion", version);
        }
        const GArray<int32_t>& children = numbering.ChildrenOf(entry.guid);
        if (!children.IsEmpty()) {
            Check(xmlTextWriterStartElement(writer, Chars("Children")));
            for (int32_t child : children) WriteNumber(writer, "OperatorID", child);
            Check(xmlTextWriterEndElement(writer));
        }
        Check(xmlTextWriterEndElement(writer));
    }
    Check(xmlTextWriterEndElement(writer));
}
