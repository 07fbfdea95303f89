#pragma once

// Variable-set files written by the variables engine for the tests.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QString>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "base/core/GString.h"
#include "variables/engine/GvLib.h"
#include "variables/engine/GvOperatorGraph.h"
#include "variables/engine/GvVariableSet.h"
#include "variables/engine/GvmLib.h"

namespace setfiles {

inline GString U(const std::string& text) { return GString::FromUTF8(text.c_str()); }

inline const GName kTextKind("com.orvanta.variabletype.marlox.textwithvariables");
inline const GName kScriptKind("com.orvanta.variabletype.marlox.scriptexpression");

// A variable: an inline one holds text as a constant (none when empty), one
// of the host kinds has text as its expression.
struct Var {
    Var(std::string name, GvVariableTypes::Result type = GvVariableTypes::kString,
        GName kind = GvVariableTypeIds::kInline, std::string text = {})
        : name(std::move(name)), type(type), kind(std::move(kind)), text(std::move(text)) {}
    std::string name;
    GvVariableTypes::Result type;
    GName kind;
    std::string text;
};

// A set of the given name and variables saved at path, its folder made.
inline void WriteSet(const std::string& path, const std::string& name, std::initializer_list<Var> vars,
                     bool encrypted = false) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    GvVariableSet set;
    set.SetName(U(name));
    for (const Var& var : vars) {
        GString varName = U(var.name);
        set.AddVariable(varName, var.kind, var.type);
        set.SetVariableDescription(varName, U("About " + var.name));
        set.SetDefaultUnit(varName, U("mm"));
        if (var.kind == kTextKind || var.kind == kScriptKind) {
            auto graph = std::make_shared<GvOperatorGraph>();
            GvmLib::SetHostExpression(*graph,
                                      var.kind == kTextKind ? "TextWithVariables" : "ScriptExpression",
                                      QString::fromStdString(var.text));
            set.SetGraph(varName, graph);
        } else if (!var.text.empty()) {
            GvVariant value;
            value.SetString(U(var.text));
            set.SetValue(varName, value);
        }
    }
    if (encrypted) {
        set.SetPassword(U("secret"));
        set.SetEncrypted(true);
    }
    ASSERT_TRUE(GvmLib::SaveVariableSet(QString::fromStdString(path), set)) << path;
}

// Gives the file a modification time of base plus the seconds.
inline void SetTime(const std::string& path, int seconds) {
    timespec times[2] = {};
    times[0].tv_sec = times[1].tv_sec = 1700000000 + seconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The engine started for a test suite.
class EngineSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GvLib::Initialize(); }
    static void TearDownTestSuite() { GvLib::Terminate(); }
};

}  // namespace setfiles
