// A generated variable-set file of 10,000 variables (constants of numbers,
// lengths and texts, sums and comparisons over them, and references to
// earlier variables) loaded, every variable evaluated, and saved, beside
// libxml2 parsing the same bytes into a tree and writing that tree out
// again. The chain case does the same with 2,000 variables each referring
// to the next, asked for first to last, so that the early ones fail at the
// depth limit.
//
//   bench_VariableSetBench --benchmark_out=sets.json
//   bench/ratios.py --base Engine sets.json

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <string>

#include "base/core/GException.h"
#include "base/core/GString.h"
#include "presets/database/GxfXml.h"
#include "variables/engine/GvLib.h"
#include "variables/engine/GvVariableEngine.h"
#include "variables/engine/GvVariableSet.h"

namespace {

// A multiple of five, so each of the five shapes below comes up 2,000 times. One round of five
// takes 1 + 1 + 1 + 3 + 4 = 10 operators, which makes 20,000 operators in the whole set.
constexpr int kVariables = 10000;

// A leaf operator, without a Children element. The value goes into the XML unescaped, so callers
// must pass text without markup characters such as < or &.
std::string Constant(int guid, const std::string& value, const char* type) {
    return "<Operator><OperatorType>com.orvanta.operator.constant</OperatorType><GUID>" +
           std::to_string(guid) + "</GUID><OperatorData><Value>" + value + "</Value><ValueType>" + type +
           "</ValueType></OperatorData><OperatorVersion>1</OperatorVersion></Operator>";
}

// Children are named by GUID and not nested: the caller writes each child as an operator of its
// own beside this one, under the same number. The order of the list is the operand order.
std::string Parent(const char* id, int guid, std::initializer_list<int> children) {
    std::string out = "<Operator><OperatorType>com.orvanta.operator." + std::string(id) +
                      "</OperatorType><GUID>" + std::to_string(guid) + "</GUID><Children>";
    for (int child : children) out += "<OperatorID>" + std::to_string(child) + "</OperatorID>";
    return out + "</Children></Operator>";
}

const std::string& SetBytes() {
    // Built at the first call and kept, so the timed loops read finished bytes and both contenders
    // get the same ones.
    static const std::string bytes = [] {
        std::string variables;
        std::string operators;
        int guid = 0;
        for (int i = 0; i < kVariables; ++i) {
            const std::string name = "Var " + std::to_string(i);
            const char* result = "Number";
            // Taken before the switch moves guid on. Each case gives its top operator this number
            // and leaves guid at the last number it used; otherwise two operators would share a
            // GUID or the variable would point at the wrong one.
            const int root = guid + 1;
            switch (i % 5) {
                case 0:
                    operators += Constant(++guid, std::to_string(i) + ".5", "Number");
                    break;
                case 1:
                    result = "Length";
                    // The length is written as text with its unit, while the variable's result
                    // type is Length: Var 301 holds "1 mm".
                    operators += Constant(++guid, std::to_string(i % 300) + " mm", "String");
                    break;
                case 2:
                    result = "String";
                    operators += Constant(++guid, "Proof " + std::to_string(i), "String");
                    break;
                case 3:
                    // Three numbers are reserved at once: for Var 3 the root is 4, its operands
                    // are 5 and 6, and the next variable starts at 7.
                    guid += 3;
                    operators += Parent("add", root, {root + 1, root + 2});
                    operators += Constant(root + 1, std::to_string(i), "Number");
                    operators += Constant(root + 2, "2", "Number");
                    break;
                default:
                    result = "Boolean";
                    guid += 4;
                    operators += Parent("greaterthan", root, {root + 1, root + 3});
                    operators += Parent("variable", root + 1, {root + 2});
                    // The reference is by name, through a constant holding it. As i % 5 is 4 here,
                    // the variable before is a sum and so a number: Var 4 sets Var 3, which is 3 +
                    // 2 = 5, against 100.
                    operators += Constant(root + 2, "Var " + std::to_string(i - 1), "String");
                    operators += Constant(root + 3, "100", "Number");
                    break;
            }
            variables += "<Variable><Name>" + name + "</Name><ResultType>" + result +
                         "</ResultType><SourceType>com.orvanta.variabletype.inline</SourceType>"
                         "<SourceVersion>1</SourceVersion><OperatorID>" +
                         std::to_string(root) + "</OperatorID></Variable>";
        }
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VariableSet "
               "xmlns=\"urn:bench\"><Version>1</Version>"
               "<Name xml:lang=\"en-US\">Bench</Name><Variables>" +
               variables + "</Variables><Operators>" + operators + "</Operators></VariableSet>";
    }();
    return bytes;
}

constexpr int kChain = 2000;

const std::string& ChainBytes() {
    static const std::string bytes = [] {
        std::string variables;
        std::string operators;
        for (int i = 0; i < kChain; ++i) {
            // Odd GUIDs are the variables' roots, even ones the constants with the next name: V0
            // has 1 and 2, V1 has 3 and 4.
            const int root = 2 * i + 1;
            variables += "<Variable><Name>V" + std::to_string(i) +
                         "</Name><ResultType>Variant</ResultType><SourceType>com.orvanta.variabletype."
                         "inline</SourceType><SourceVersion>1</SourceVersion><OperatorID>" +
                         std::to_string(root) + "</OperatorID></Variable>";
            // The last variable ends the chain with a plain number, so V1999 refers to nothing and
            // has root 3999.
            if (i + 1 == kChain) {
                operators += Constant(root, "1", "Number");
            } else {
                operators += Parent("variable", root, {root + 1});
                std::string next("V");
                next += std::to_string(i + 1);
                operators += Constant(root + 1, next, "String");
            }
        }
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VariableSet "
               "xmlns=\"urn:bench\"><Version>1</Version>"
               "<Name xml:lang=\"en-US\">Chain</Name><Variables>" +
               variables + "</Variables><Operators>" + operators + "</Operators></VariableSet>";
    }();
    return bytes;
}

void LoadEvaluateSave(benchmark::State& state, const std::string& (*source)()) {
    GvLib::Initialize();
    const std::string& bytes = source();
    for (auto _ : state) {
        GvVariableSet set;
        GxfXmlDocument document = GxfXmlReadMemory(GBuffer(bytes.data(), static_cast<int>(bytes.size())));
        set.ReadFromXml(document.get());
        // The tree is dropped as soon as the set is read, so evaluation and saving work from the
        // set alone.
        document.reset();
        // A new set and engine in each round, so no round can profit from values the one before
        // worked out. The engine holds a pointer to the set, which is declared first and so
        // outlives it.
        GvVariableEngine engine(&set);
        GArray<GString> names;
        set.GetVariableNames(names);
        for (const GString& name : names) {
            // Caught for each name, so that one failing variable does not stop the rest. In the
            // chain case the early names end here, and the cost of their failure is part of the
            // time.
            try {
                GvVariant value = engine.Evaluate(name);
                benchmark::DoNotOptimize(value);
            } catch (const GException&) {
            }
        }
        GBuffer saved = set.SaveToBuffer();
        benchmark::DoNotOptimize(saved.GetLength());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void LoadWrite_Libxml2(benchmark::State& state, const std::string& (*source)()) {
    const std::string& bytes = source();
    for (auto _ : state) {
        // Blank nodes are dropped while parsing because the formatted dump below indents only
        // where no text nodes stand between the elements.
        xmlDocPtr document = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                           XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        xmlChar* out = nullptr;
        int length = 0;
        xmlDocDumpFormatMemoryEnc(document, &out, &length, "UTF-8", 1);
        benchmark::DoNotOptimize(length);
        // The dump allocates the output with libxml2's allocator, so it goes back through xmlFree,
        // apart from the document.
        xmlFree(out);
        xmlFreeDoc(document);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// Named with the contender last, for bench/ratios.py.
const bool kRegistered = [] {
    // The byte source is passed as a function, so the documents are generated when a benchmark
    // first runs and not during static initialisation.
    benchmark::RegisterBenchmark("Set/LoadEvaluateSave/Engine", LoadEvaluateSave, SetBytes)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Set/LoadEvaluateSave/Libxml2", LoadWrite_Libxml2, SetBytes)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Chain/LoadEvaluateSave/Engine", LoadEvaluateSave, ChainBytes)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Chain/LoadEvaluateSave/Libxml2", LoadWrite_Libxml2, ChainBytes)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
