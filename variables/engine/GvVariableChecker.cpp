#include "variables/engine/GvVariableChecker.h"

#include "base/core/GArray.h"
#include "base/core/GHashMap.h"
#include "base/io/GStringFileManager.h"
#include "variables/engine/GvErrorCodes.h"
#include "variables/engine/GvOperatorGraph.h"
#include "variables/engine/GvVariableSet.h"

namespace {

using CheckerPtr = std::shared_ptr<GvVariableChecker>;
using CheckerList = GArray<CheckerPtr>;

struct Registry {
    CheckerList global;
    GHashMap<GName, std::shared_ptr<CheckerList>> typed;
};

Registry& Checkers() {
    static Registry* registry = new Registry;
    return *registry;
}

const CheckerList* TypedCheckers(const GName& type) {
    const std::shared_ptr<CheckerList>* list = Checkers().typed.Find(type);
    return list ? list->get() : nullptr;
}

}  // namespace

int32_t GvVariableTypes::GetDisplayNameID(const GName& type) {
    static const GName kExternalXml("com.orvanta.variabletype.externalxml");
    static const GName kTextWithVariables("com.orvanta.variabletype.marlox.textwithvariables");
    static const GName kScriptExpression("com.orvanta.variabletype.marlox.scriptexpression");
    if (type == kExternalXml) return GvMessage::kTypeNameExternalXml;
    if (type == kTextWithVariables) return GvMessage::kTypeNameTextWithVariables;
    if (type == kScriptExpression) return GvMessage::kTypeNameScriptExpression;
    return 0;
}

GvVariableChecker::~GvVariableChecker() = default;

void GvVariableChecker::Register(const GName& type, const CheckerPtr& checker) {
    Registry& registry = Checkers();
    if (type.GetText().GetLength() == 0) {
        registry.global.Append(checker);
        return;
    }
    std::shared_ptr<CheckerList>* list = registry.typed.Find(type);
    if (!list) {
        registry.typed.Set(type, std::make_shared<CheckerList>());
        list = registry.typed.Find(type);
    }
    (*list)->Append(checker);
}

void GvVariableChecker::RegisterGlobal(const CheckerPtr& checker) { Register(GName(), checker); }

void GvVariableChecker::RegisterDummy(const GName& type) {
    Register(type, std::make_shared<GvVariableCheckerDummy>());
}

int32_t GvVariableChecker::GetGlobalCount() { return Checkers().global.GetCount(); }

GString GvVariableChecker::CheckVariable(const void* context, const GvVariable& variable) {
    GString message;
    const GName& type = variable.GetSourceType();
    const CheckerList* typed = TypedCheckers(type);
    if (!typed) {
        GString name;
        if (const int32_t id = GvVariableTypes::GetDisplayNameID(type)) {
            name = GStringFileManager::GetString(id);
        } else {
            const GBuffer& bytes = type.GetText();
            name = GString::FromUTF8(bytes.GetData(), bytes.GetLength());
        }
        message = GStringFileManager::GetString(GvMessage::kUnknownType);
        message.Format(name);
        return message;
    }
    // Copies: a checker may register others while it runs.
    const CheckerList global = Checkers().global;
    for (const CheckerPtr& checker : global) {
        if (!message.IsEmpty()) break;
        checker->Check(context, variable, message);
    }
    const CheckerList own = *typed;
    for (const CheckerPtr& checker : own) {
        if (!message.IsEmpty()) break;
        if (checker->GetVersion() < variable.GetSourceVersion()) {
            message = GStringFileManager::GetString(GvMessage::kNotSupported);
        } else {
            checker->Check(context, variable, message);
        }
    }
    return message;
}

int32_t GvVariableChecker::GetSupportedVersion(const GName& type) {
    const CheckerList* typed = TypedCheckers(type);
    if (!typed || typed->IsEmpty()) return -1;
    int32_t least = (*typed)[0]->GetVersion();
    for (const CheckerPtr& checker : *typed) least = std::min(least, checker->GetVersion());
    return least;
}

bool GvVariableCheckerDummy::Check(const void* context, const GvVariable& variable, GString& message) {
    (void)context;
    (void)variable;
    message = GString();
    return false;
}

bool GvOperatorDataChecker::Check(const void* context, const GvVariable& variable, GString& message) {
    (void)context;
    message = GString();
    bool ok = true;
    if (const GvOperatorGraph* graph = variable.GetGraph()) {
        // The answer is the same whether a shared operator is examined once
        // per path or once: each is examined once, so that a graph of many
        // shared operators cannot take exponential time.
        GSet<const GvOperator*> seen;
        GArray<GvOperatorPtr> pending;
        for (const GvOperatorPtr& root : graph->GetRoots()) {
            if (root && seen.Insert(root.get())) pending.Append(root);
        }
        while (ok && !pending.IsEmpty()) {
            GvOperatorPtr op = pending[pending.GetCount() - 1];
            pending.RemoveLast();
            ok = op->IsDataRead();
            for (const GvOperatorPtr& child : graph->GetChildren(op)) {
                if (child && seen.Insert(child.get())) pending.Append(child);
            }
        }
    }
    if (!ok) message = GStringFileManager::GetString(GvMessage::kNotSupported);
    return !message.IsEmpty();
}
