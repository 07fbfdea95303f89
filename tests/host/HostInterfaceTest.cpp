// The library as a host sees it: the symbols libvandrel.so exports, and the
// installed library, headers and packages a host program builds against.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestPaths.h"
#include "support/ToolTestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string output;
};

// Runs a command line of the test's own making through the shell, with its
// error output in the output.
Result RunCommand(const std::string& command) {
    Result result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> chunk;
    size_t got;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        result.output.append(chunk.data(), got);
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(line);
    return lines;
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The names the headers mark for export, as the build read them.
struct ExportedNames {
    std::vector<std::string> classes;
    std::vector<std::string> functions;
    std::vector<std::string> variables;

    static ExportedNames Read() {
        ExportedNames names;
        std::ifstream in(VANDREL_EXPORT_LIST);
        std::string kind, name;
        while (in >> kind >> name)
            (kind == "class"      ? names.classes
             : kind == "variable" ? names.variables
                                  : names.functions)
                .push_back(name);
        return names;
    }

    bool HasClass(const std::string& name) const {
        return std::find(classes.begin(), classes.end(), name) != classes.end();
    }

    // Whether a demangled symbol is part of a marked class or function.
    bool Owns(const std::string& symbol) const {
        for (const std::string& c : classes) {
            for (const char* prefix :
                 {"", "non-virtual thunk to ", "virtual thunk to ", "guard variable for "})
                if (StartsWith(symbol, prefix + c + "::")) return true;
            for (const char* prefix : {"typeinfo for ", "typeinfo name for ", "vtable for ", "VTT for "})
                if (symbol == prefix + c) return true;
            if (StartsWith(symbol, "construction vtable for ") && EndsWith(symbol, "-in-" + c)) return true;
        }
        // A function that returns std::string carries the ABI tag in its name.
        for (const std::string& f : functions)
            if (StartsWith(symbol, f + "(") || StartsWith(symbol, f + "[abi:cxx11](")) return true;
        return std::find(variables.begin(), variables.end(), symbol) != variables.end();
    }
};

// The demangled names of the library's dynamic symbol table that it defines.
std::set<std::string> ExportedSymbols() {
    Result nm = RunCommand("nm -D --defined-only -C " + Quote(VANDREL_LIBRARY));
    EXPECT_EQ(nm.status, 0) << nm.output;
    std::set<std::string> symbols;
    for (const std::string& line : Lines(nm.output)) {
        // "<address> <type> <name>"; absolute symbols name version nodes, a
        // lower-case type other than unique is a local symbol.
        size_t type = line.find(' ');
        if (type == std::string::npos || line.size() < type + 3) continue;
        const char kind = line[type + 1];
        if (kind == 'A' || (std::islower(static_cast<unsigned char>(kind)) && kind != 'u')) continue;
        symbols.insert(line.substr(type + 3));
    }
    return symbols;
}

// The symbols the layer archives define with default visibility: the
// candidates for export, before the version script filters them.
std::set<std::string> VisibleArchiveSymbols() {
    std::set<std::string> symbols;
    std::istringstream archives(VANDREL_LAYER_ARCHIVES);
    std::string archive;
    while (std::getline(archives, archive, ':')) {
        Result readelf = RunCommand("readelf -sW --demangle " + Quote(archive));
        EXPECT_EQ(readelf.status, 0) << readelf.output;
        for (const std::string& line : Lines(readelf.output)) {
            std::istringstream fields(line);
            std::string number, value, size, type, bind, visibility, section;
            if (!(fields >> number >> value >> size >> type >> bind >> visibility >> section)) continue;
            if (number.empty() || number.back() != ':') continue;
            if (bind == "LOCAL" || visibility != "DEFAULT" || section == "UND") continue;
            if (type == "FILE" || type == "SECTION") continue;
            std::string name;
            std::getline(fields >> std::ws, name);
            symbols.insert(name);
        }
    }
    return symbols;
}

TEST(HostInterfaceTest, ExportsTheMarkedClassesAndNothingElse) {
    const ExportedNames names = ExportedNames::Read();
    // The file and platform utilities.
    // The start-up family, the framework bases of the exported file handler
    // and the file and platform utilities.
    for (const char* name : {"VandrelStaticDataInitializer",
                             "VandrelVariablesInitializer",
                             "MXCore::BaseInstancesFactory",
                             "MXCore::SimpleInstancesFactory",
                             "MXCore::BaseLogManager",
                             "MXCore::BaseFileHandler",
                             "Orvanta::FileHandler",
                             "Orvanta::ILogInterface",
                             "MXCore::FileUpdateWatcher",
                             "MXCore::AppleScriptHelper",
                             "MXCore::SystemInfo",
                             "PlatformOperationsHelper",
                             "ProcessHelper",
                             "PropertySetsDir",
                             "SNode",
                             "SElement",
                             "SAttribute",
                             "SMap",
                             "SDocument",
                             "JobTicketData",
                             "MXCore::IJT",
                             "MXCore::TempFlow",
                             "MXCore::SavedTempFlow",
                             "MXCore::TimeWindow",
                             "MXCore::TrackingEvent",
                             "MXCore::SlotTrackingEvent",
                             "Options",
                             "UpdateXMPRules",
                             "MXCore::FlowDefinitions",
                             "MXCore::Flow",
                             "MXCore::FlowObject",
                             "MXCore::FlowObjectField",
                             "MXCore::FlowAdditionalMetadata",
                             "MXCore::EmailInfoHelper",
                             "ManageableThread",
                             "ExtEditorConfiguration",
                             "MXCore::MarloxSettings",
                             "MXCore::MarloxSettingsGroup",
                             "MXCore::BasicRequest",
                             "MXCore::RequestGroup",
                             "MXCore::BasicRequestCollector",
                             "BasicDataGatherer",
                             "BasicStatusInformer",
                             "MXCore::CachedFlowObject",
                             "MXCore::CachedFlowsManager",
                             "MXCore::LeaveOriginalInfo",
                             "MXCore::LeaveOriginalsList",
                             "MXCore::Validation",
                             "MXCore::XmlFieldHelper",
                             "MXCore::MarloxFieldValueEngine",
                             "MXCore::MarloxFieldValue",
                             "MXCore::BaseClientItem",
                             "MXCore::ClientUser",
                             "MXCore::ClientGroup",
                             "MXCore::ClientPoint",
                             "MXCore::UserDBManager",
                             "MXCore::IWriter",
                             "MXCore::IReader",
                             "MXCore::XmlWriter",
                             "MXCore::TxtWriter",
                             "MXCore::XmlReader",
                             "MXCore::TxtReader",
                             "MXCore::FieldValueChecker",
                             "MXCore::VariableChecker",
                             "MXCore::ScriptExpressionChecker",
                             "MXCore::ValueFromDatasetChecker",
                             "MXCore::DatabaseRequestChecker",
                             "MXCore::LocationInfo",
                             "MXCore::DBRequest",
                             "MXCore::DBVariableHelper",
                             "DataSourceFields",
                             "MXCore::LibXmlLogRedirecter",
                             "MarloxSupportCommon::XmlField",
                             "MarloxSupportCommon::MarloxFields",
                             "MarloxSupportCommon::ValueDescriptionData",
                             "MarloxSupportCommon::TimeValidator",
                             "MarloxSupportCommon::EditorFixedValues",
                             "StringCipher",
                             "CipherKey",
                             "ZipHelper",
                             "MarloxSupportCommon::ScriptPackageManifest",
                             "MarloxSupportCommon::BasicScriptPackageWrapper",
                             "MXCore::ScriptPackageWrapper",
                             "MXCore::TextPropertyParser",
                             "MXCore::TextArgumentParser",
                             "MXCore::CachingVariableParser",
                             "MXCore::VariableHelper",
                             "MXCore::VariableDefinition",
                             "MXCore::LibraryDefinition",
                             "MXCore::IVariable",
                             "MXCore::IVariableSet",
                             "MXCore::VariableDefinitionWrapper",
                             "MXCore::VariableSet",
                             "MXCore::CalculationContext",
                             "NodeJSScriptExpressionProcessor",
                             "Variable",
                             "Argument",
                             "SQLEscaper",
                             "Condition",
                             "MXCore::VariableSetStorage",
                             "MXCore::VariableSetManager",
                             "MarloxLogger",
                             "TaskDescription",
                             "MXCore::StaticLocalizeManager",
                             "MXCore::IImageDataPlugin",
                             "MXCore::JPEGDataPlugin",
                             "MXCore::PNGDataPlugin",
                             "MXCore::TIFFDataPlugin",

                             "MXCore::Metadata",
                             "MXCore::PrefixMap",
                             "MXCore::LIBXMLMetadata",
                             "MXCore::XMLMetadata",
                             "MXCore::JDFMetadata",
                             "MXCore::JSONMetadata",
                             "MXCore::OpaqueMetadata",
                             "MXCore::XMPMetadata",
                             "MXCore::EmbeddedXMPMetadata",
                             "MXCore::KP2Metadata",
                             "MXCore::CertificationSettings",
                             "MXCore::StaticMetadataManager",
                             "MXCore::EmailData",
                             "MarloxMetadataManager"})

        EXPECT_TRUE(names.HasClass(name)) << name;

    const std::set<std::string> exported = ExportedSymbols();
    ASSERT_FALSE(exported.empty());
    for (const std::string& symbol : exported) EXPECT_TRUE(names.Owns(symbol)) << "exported: " << symbol;

    // Every symbol of a marked name that the layers make visible is exported.
    int owned = 0;
    for (const std::string& symbol : VisibleArchiveSymbols()) {
        if (!names.Owns(symbol)) continue;
        ++owned;
        EXPECT_TRUE(exported.count(symbol)) << "not exported: " << symbol;
    }
    EXPECT_GT(owned, 0);
    for (const char* symbol :
         {"ProcessHelper::parseCommandLine(QString const&)", "PropertySetsDir::CreateNew()",
          "MXCore::XMLKey::ERROR_", "MXCore::XMLValues::BOOLEV", "MXCore::XMLKey::RK_LDAP_DISTINGUICHED_NAME",
          "SDocument::staticMetaObject", "MXCore::FileUpdateWatcher::staticMetaObject",
          "MXCore::migrateRegExpPattern(QString const&, QString const&)",
          "vtable for MXCore::FileUpdateWatcher",
          "MarloxSupportCommon::ParseValueList(QString const&, QString&, bool*)",
          "vtable for MarloxSupportCommon::IPropertyValidator", "ManageableThread::staticMetaObject",
          "MXCore::RequestGroup::staticMetaObject", "DecodeEncodedWordsInText(QString const&)"})
        EXPECT_TRUE(exported.count(symbol)) << symbol;
    EXPECT_TRUE(exported.count("MXCore::datasetTypeOfModelName(QString const&)"));
    EXPECT_TRUE(
        exported.count("MXCore::extractImageData(QMap<QString, QVariant>&, QString const&, QString const&)"));
}

// What the layers instantiate of the standard library, Boost and Qt
// templates keeps default visibility; none of it may leave the library.
TEST(HostInterfaceTest, ExportsNoLibraryOrInternalSymbol) {
    const std::set<std::string> visible = VisibleArchiveSymbols();
    bool layersInstantiateStd = false;
    for (const std::string& symbol : visible)
        layersInstantiateStd |= symbol.find("std::") != std::string::npos;
    EXPECT_TRUE(layersInstantiateStd);

    for (const std::string& symbol : ExportedSymbols()) {
        std::string name = symbol;
        for (const char* prefix : {"typeinfo name for ", "typeinfo for ", "vtable for ", "VTT for "})
            if (StartsWith(name, prefix)) name = name.substr(std::string(prefix).size());
        for (const char* foreign : {"std::", "boost::", "__gnu_cxx::", "__cxxabiv1::", "QtPrivate::", "icu_"})
            EXPECT_FALSE(StartsWith(name, foreign)) << symbol;
        EXPECT_EQ(symbol.find("void std::"), std::string::npos) << symbol;
        for (const char* internal :
             {"GString::", "GBaseLib::", "AppleFiles::", "PProcessTable::", "WrapText("})
            EXPECT_FALSE(StartsWith(name, internal)) << symbol;
        // Neither the PDF engine nor the certification layer: hosts certify
        // through the workflow core's classes.
        for (const char* internal : {"KP2::", "Gpw", "GO", "GA", "GX509", "GTrustStore", "GPKCS7", "GCrypt"})
            EXPECT_FALSE(StartsWith(name, internal)) << symbol;
    }
}

// The lines of the indented block after the marker
// "<!-- host-test: name -->", without their indent: in the README, or else
// in the docs/ file that holds it.
std::vector<std::string> ReadmeBlock(const std::string& name) {
    const fs::path source = testpaths::SourceDir();
    std::vector<fs::path> files{source / "README.md"};
    std::vector<fs::path> docs;
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "docs"))
        if (entry.path().extension() == ".md") docs.push_back(entry.path());
    std::sort(docs.begin(), docs.end());
    files.insert(files.end(), docs.begin(), docs.end());
    const std::string marker = "<!-- host-test: " + name + " -->";
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line) && line != marker) {
        }
        if (!in) continue;
        std::vector<std::string> block;
        while (std::getline(in, line)) {
            if (line.empty()) {
                if (block.empty()) continue;
                break;
            }
            if (!StartsWith(line, "    ")) break;
            block.push_back(line.substr(4));
        }
        return block;
    }
    return {};
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Installs the library into a scratch prefix once per test program, with the
// README's install lines run in a source folder whose "build" is this build.
class HostInstallTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/vandrel-host-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        scratch = new fs::path(pattern);
        fs::create_directories(Scratch("source"));
        fs::create_symlink(VANDREL_BUILD_DIR, Scratch("source/build"));
        // "c++" in the README's lines is the compiler of this build.
        fs::create_directories(Scratch("bin"));
        std::ofstream(Scratch("bin/c++")) << "#!/bin/sh\nexec " << Quote(VANDREL_CXX) << " \"$@\"\n";
        fs::permissions(Scratch("bin/c++"), fs::perms::owner_all);
        installed = new Result(RunReadme("install", Scratch("source")));
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(*scratch, ignored);
        delete scratch;
        delete installed;
    }
    void SetUp() override {
        ASSERT_FALSE(ReadmeBlock("install").empty());
        ASSERT_EQ(installed->status, 0) << installed->output;
    }

    static fs::path Prefix() { return *scratch / "prefix"; }
    static fs::path Scratch(const std::string& name) { return *scratch / name; }
    // The pkg-config command over the scratch prefix.
    static std::string PkgConfig(const std::string& arguments) {
        return "PKG_CONFIG_PATH=" + Quote((Prefix() / "lib/pkgconfig").string()) + " pkg-config " + arguments;
    }
    static std::string Example() { return std::string(testpaths::SourceDir()) + "/tests/host/example"; }

    // Runs the README's block as it stands, in the folder, with the scratch
    // prefix as VANDREL_PREFIX and the host's temporary folders in the
    // scratch folder; the first failing line ends it.
    static Result RunReadme(const std::string& block, const fs::path& folder) {
        const std::string script = Joined(ReadmeBlock(block));
        return RunCommand(
            "cd " + Quote(folder.string()) + " && env VANDREL_PREFIX=" + Quote(Prefix().string()) +
            " TMPDIR=" + Quote(scratch->string()) + " CXX=" + Quote(VANDREL_CXX) +
            " PATH=" + Quote(Scratch("bin").string()) + ":\"$PATH\" bash -euc " + Quote(script));
    }

    // A host folder made from the README: the example's main.cpp and, for
    // CMake, the README's CMakeLists.txt.
    static fs::path HostFolder(const std::string& name) {
        const fs::path folder = Scratch(name);
        fs::create_directories(folder);
        fs::copy_file(Example() + "/main.cpp", folder / "main.cpp");
        std::ofstream(folder / "CMakeLists.txt") << Joined(ReadmeBlock("CMakeLists.txt"));
        return folder;
    }

    // The host program's run: exit status 0 and every step reported.
    static void ExpectHostRan(const Result& run) {
        ASSERT_EQ(run.status, 0) << run.output;
        for (const char* step :
             {"started", "process: ", "saved: yes", "log: assert Failed to save XML file",
              "document: Header 4", "job data: 5 items", "ticket: yes Q/K3Q7P.ijt", "property set: 0",
              "cipher: yes", "zip: yes", "manifest: Script", "script package: script does not exist",
              "flow definitions: 12", "leave originals: yes 1", "file type valid: yes",
              "flow cache: shared 1", "users: yes -1",
              "database request: [Database.TextIndexed:Connection=\"DSN\",SQL=\"select 1\"]", "stopped"})
            EXPECT_NE(run.output.find(step), std::string::npos) << step << " in\n" << run.output;
        EXPECT_NE(run.output.find("dataset type: 2"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("variable sets: 12 yes"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("image data: 0"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("json dataset: JSON 20"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("xmp dataset: XMP image/png"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("variable depot: 259 12 12 A.PDF"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("embedded dataset: 1 0 72"), std::string::npos) << run.output;
    }

    // A folder for the README's certifying host: its main.cpp and the
    // CMakeLists.txt from the README, and a one-page PDF job file.
    static fs::path CertifyingHostFolder(const std::string& name) {
        const fs::path folder = Scratch(name);
        fs::create_directories(folder);
        std::ofstream(folder / "main.cpp") << Joined(ReadmeBlock("certify-main.cpp"));
        std::ofstream(folder / "CMakeLists.txt") << Joined(ReadmeBlock("CMakeLists.txt"));
        std::ofstream(folder / "job.pdf", std::ios::binary) << OnePagePdf();
        return folder;
    }

    static std::string OnePagePdf() {
        const char* objects[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"};
        std::string pdf = "%PDF-1.7\n";
        std::vector<size_t> offsets;
        for (size_t i = 0; i < 3; ++i) {
            offsets.push_back(pdf.size());
            pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const size_t xref = pdf.size();
        pdf += "xref\n0 4\n0000000000 65535 f \n";
        for (size_t offset : offsets) {
            char entry[32];
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
            pdf += entry;
        }
        return pdf + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    }

    // The certifying host's run: refused without a key, certified with it,
    // the history read back, and the copy changed outside read corrupt;
    // qpdf and pdfsig judge the files.
    static void ExpectCertified(const Result& run, const fs::path& folder) {
        ASSERT_EQ(run.status, 0) << run.output;
        for (const char* line :
             {"log: assert KP2 error: no audit-trail signing key is set", "without key: refused, unchanged\n",
              "certified: yes\n",
              "job.pdf: audit trail valid\n  session: Original document, not in workflow,",
              ", in workflow, Ann, Trimmed page 1 /All/Pages\njob-changed.pdf: audit trail not valid\n"
              "  session: Original document, not in workflow,",
              ", corrupt, Ann, Trimmed page 1 /All/Pages\n"})
            EXPECT_NE(run.output.find(line), std::string::npos) << line << " in\n" << run.output;
        EXPECT_EQ(run.output.find("secret"), std::string::npos) << run.output;
        EXPECT_EQ(fs::status(folder / "workflow.p12").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        const std::string job = Quote((folder / "job.pdf").string());
        const std::string changed = Quote((folder / "job-changed.pdf").string());
        EXPECT_NE(RunCommand("qpdf --check " + job).output.find("No syntax or stream encoding errors"),
                  std::string::npos);
        EXPECT_NE(RunCommand("pdfsig " + job).output.find("Signature is Valid."), std::string::npos);
        const Result after = RunCommand("pdfsig " + changed);
        EXPECT_EQ(after.output.find("Signature is Valid."), std::string::npos) << after.output;
        EXPECT_NE(after.output.find("Signature is Invalid."), std::string::npos) << after.output;
    }

    static bool CertifyingTools() {
        return tooltest::RequireTool("openssl") && tooltest::RequireTool("qpdf") &&
               tooltest::RequireTool("pdfsig");
    }

    static fs::path* scratch;
    static Result* installed;
};

fs::path* HostInstallTest::scratch = nullptr;
Result* HostInstallTest::installed = nullptr;

TEST_F(HostInstallTest, InstallsLibraryHeadersAndPackages) {
    const fs::path lib = Prefix() / "lib";
    EXPECT_TRUE(fs::is_regular_file(lib / "libvandrel.so.0.1"));
    EXPECT_EQ(fs::read_symlink(lib / "libvandrel.so.0"), "libvandrel.so.0.1");
    EXPECT_EQ(fs::read_symlink(lib / "libvandrel.so"), "libvandrel.so.0");
    Result dynamic = RunCommand("readelf -d " + Quote((lib / "libvandrel.so.0.1").string()));
    EXPECT_NE(dynamic.output.find("Library soname: [libvandrel.so.0]"), std::string::npos) << dynamic.output;
    for (const char* file : {"cmake/vandrel/vandrelConfig.cmake", "cmake/vandrel/vandrelConfigVersion.cmake",
                             "cmake/vandrel/vandrelTargets.cmake", "pkgconfig/vandrel.pc"})
        EXPECT_TRUE(fs::is_regular_file(lib / file)) << file;

    const fs::path include = Prefix() / "include/vandrel";
    for (const char* header :
         {"core/runtime/VandrelExport.h", "base/core/VandrelExport.h",
          "core/runtime/platform/FileUpdateWatcher.h", "core/runtime/platform/ProcessHelper.h",
          "core/runtime/jobfiles/PropertySetsDir.h", "core/runtime/platform/PlatformOperations.h",
          "core/metadata/KP2Metadata.h", "core/metadata/CertificationSettings.h"})
        EXPECT_TRUE(fs::is_regular_file(include / header)) << header;
    // Headers no installed header includes stay in the source tree.
    for (const char* header : {"core/runtime/platform/ProcessUniqueIds.h",
                               "core/runtime/platform/PlatformUtilities.h", "base/platform/PProcessTable.h"})
        EXPECT_FALSE(fs::exists(include / header)) << header;
    // Nothing of the certification layer or the PDF engine.
    for (const char* folder : {"certification", "pdf"}) EXPECT_FALSE(fs::exists(include / folder)) << folder;

    Result version = RunCommand(PkgConfig("--modversion vandrel"));
    EXPECT_EQ(version.status, 0) << version.output;
    EXPECT_EQ(version.output, "0.1\n");
}

// The first line of an installed header after its "#pragma once" when that
// is an include of Qt or the standard library ("<QString>"), or else "".
std::string LeadingSystemInclude(const fs::path& header) {
    std::ifstream in(header);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || StartsWith(line, "//") || line == "#pragma once") continue;
        return StartsWith(line, "#include <") ? line.substr(9) : std::string();
    }
    return {};
}

// Each installed header compiles on its own with only the installed headers
// and Qt, and all of them compile together in one source.
//
// Alone, a header whose first line includes a Qt or standard header that two
// others also begin with is compiled over a precompiled form of that one
// include: the source "#include "lead.h"" then the header, where lead.h is
// that first line. Every header included is guarded, so the compiler sees
// the same text as for the header alone, and proves the same; it skips
// parsing Qt again (QString alone is most of a header's time). Should the
// precompiled form be unusable, the compiler reads lead.h itself.
TEST_F(HostInstallTest, HeadersCompileAlone) {
    Result flags = RunCommand(PkgConfig("--cflags vandrel"));
    ASSERT_EQ(flags.status, 0) << flags.output;
    const std::string cflags = flags.output.substr(0, flags.output.find('\n'));
    const std::string compiler = Quote(VANDREL_CXX) + " -std=c++20 -Wall " + cflags;
    const fs::path include = Prefix() / "include/vandrel";
    std::vector<std::string> headers;
    for (const auto& entry : fs::recursive_directory_iterator(include))
        if (entry.path().extension() == ".h") headers.push_back(fs::relative(entry.path(), include).string());
    std::sort(headers.begin(), headers.end());
    ASSERT_GT(headers.size(), 4u);

    std::string all;
    for (const std::string& header : headers) all += "#include \"" + header + "\"\n";
    std::ofstream(Scratch("all.cpp")) << all;
    const Result together = RunCommand(compiler + " -fsyntax-only " + Quote(Scratch("all.cpp").string()));
    EXPECT_EQ(together.status, 0) << together.output;

    std::map<std::string, std::vector<std::string>> byLead;
    for (const std::string& header : headers)
        byLead[LeadingSystemInclude(include / header)].push_back(header);
    // One script a group, run a few at a time: ctest runs other tests beside
    // this one, and a compiler per header at once exhausts memory.
    const fs::path list = Scratch("groups.txt");
    std::ofstream scripts(list);
    int count = 0;
    auto addGroup = [&](const std::string& lead, const std::vector<std::string>& members) {
        const fs::path folder = Scratch("headers/" + std::to_string(count++));
        fs::create_directories(folder);
        std::ofstream script(folder / "compile.sh");
        script << "cd " << Quote(folder.string()) << "\n";
        if (!lead.empty()) {
            std::ofstream(folder / "lead.h") << "#include " << lead << "\n";
            script << compiler << " -x c++-header lead.h -o lead.h.gch || true\n";
        }
        for (size_t i = 0; i < members.size(); ++i) {
            const std::string source = std::to_string(i) + ".cpp";
            std::ofstream(folder / source)
                << (lead.empty() ? "" : "#include \"lead.h\"\n") << "#include \"" << members[i] << "\"\n";
            script << compiler << " -fsyntax-only " << source << " || echo " << Quote("failed: " + members[i])
                   << "\n";
        }
        // A precompiled Qt header is some 90 MB.
        script << "rm -f lead.h.gch\n";
        scripts << (folder / "compile.sh").string() << "\n";
    };
    for (const auto& [lead, members] : byLead) {
        if (!lead.empty() && members.size() >= 3) {
            addGroup(lead, members);
            continue;
        }
        for (const std::string& header : members) addGroup("", {header});
    }
    scripts.close();
    Result compiled = RunCommand("xargs -a " + Quote(list.string()) + " -d '\\n' -n 1 -P 4 sh");
    EXPECT_EQ(compiled.output.find("failed"), std::string::npos) << compiled.output;
}

TEST_F(HostInstallTest, HostBuildsWithFindPackage) {
    ASSERT_FALSE(ReadmeBlock("CMakeLists.txt").empty());
    ASSERT_FALSE(ReadmeBlock("find_package").empty());
    ExpectHostRan(RunReadme("find_package", HostFolder("cmake-host")));
}

TEST_F(HostInstallTest, HostBuildsWithPkgConfig) {
    ASSERT_FALSE(ReadmeBlock("pkg-config").empty());
    ExpectHostRan(RunReadme("pkg-config", HostFolder("pkg-config-host")));
}

// The README's certifying host, built both ways against the installed
// package, with the key its lines make.
TEST_F(HostInstallTest, CertifyingHostBuildsWithFindPackage) {
    if (!CertifyingTools()) TOOLTEST_ORACLE_UNAVAILABLE("openssl, qpdf or pdfsig is missing");
    ASSERT_FALSE(ReadmeBlock("certify-main.cpp").empty());
    const fs::path folder = CertifyingHostFolder("certify-cmake-host");
    const Result key = RunReadme("certify-key", folder);
    ASSERT_EQ(key.status, 0) << key.output;
    ExpectCertified(RunReadme("find_package", folder), folder);
}

TEST_F(HostInstallTest, CertifyingHostBuildsWithPkgConfig) {
    if (!CertifyingTools()) TOOLTEST_ORACLE_UNAVAILABLE("openssl, qpdf or pdfsig is missing");
    const fs::path folder = CertifyingHostFolder("certify-pkg-config-host");
    const Result key = RunReadme("certify-key", folder);
    ASSERT_EQ(key.status, 0) << key.output;
    ExpectCertified(RunReadme("pkg-config", folder), folder);
}

// A host project that adds the source tree as its subdirectory configures,
// with the library's own tests left out.
TEST(HostSubdirectoryTest, ConfiguresAsSubdirectory) {
    char pattern[] = "/tmp/vandrel-subdir-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path build = pattern;
    Result configured = RunCommand(
        Quote(VANDREL_CMAKE) + " -S " + Quote(std::string(testpaths::SourceDir()) + "/tests/host/example") +
        " -B " + Quote(build.string()) + " -G Ninja -DVANDREL_SOURCE=" + Quote(testpaths::SourceDir()));
    EXPECT_EQ(configured.status, 0) << configured.output;
    std::ifstream ninja(build / "build.ninja");
    std::stringstream rules;
    rules << ninja.rdbuf();
    EXPECT_NE(rules.str().find("build vandrel_host:"), std::string::npos);
    EXPECT_NE(rules.str().find("libvandrel.so"), std::string::npos);
    EXPECT_EQ(rules.str().find("test_core_runtime"), std::string::npos);
    std::error_code ignored;
    fs::remove_all(build, ignored);
}

}  // namespace
