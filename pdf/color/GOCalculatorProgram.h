#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GInStream;

// A PostScript calculator program compiled to byte code, and the typed
// operand stack it runs on. Numbers read the same under every locale. Every
// failure of compiling or running is GOSimpleException 1122000.
//
// No locking: the stack belongs to the program, so one run at a time.
class GOCalculatorProgram {
public:
    enum Kind : int32_t { kInteger = 0, kReal = 1, kBoolean = 2 };
    struct Entry {
        int32_t kind;
        int32_t integer;  // also a boolean's 0 or 1
        double real;
    };

    // The opcodes of the code beside the operator codes 0 to 41.
    static constexpr uint8_t kJump = 45;
    static constexpr uint8_t kJumpIfFalse = 46;
    static constexpr uint8_t kPushReal = 48;
    static constexpr uint8_t kPushInteger = 49;

    // The stack's first size and its step; the most it grows to.
    static constexpr int32_t kStackStep = 1024;
    static constexpr int32_t kMaxStack = 65536;
    // The deepest nesting of procedures, and the most code.
    static constexpr int32_t kMaxNesting = 100;
    static constexpr int32_t kMaxCode = 16 * 1024 * 1024;

    GOCalculatorProgram();

    // Compiles the program at the start of source up to its closing brace;
    // the rest is not read. A failure leaves the program uncompiled.
    void Compile(GInStream& source);
    bool IsCompiled() const { return compiled; }
    const std::vector<uint8_t>& GetCode() const { return code; }

    // Pushes the inputs as reals and runs the code.
    void Run(const double* inputs, int32_t count);
    // The entries left by the last run, from the bottom.
    int32_t GetDepth() const { return top + 1; }
    const Entry& GetEntry(int32_t index) const { return stack[static_cast<size_t>(index)]; }
    // An entry's real value (a boolean as 0 or 1).
    static double RealOf(const Entry& entry);
    int32_t GetStackCapacity() const { return static_cast<int32_t>(stack.size()); }

private:
    class Tokens;
    void CompileProcedure(Tokens& tokens, int32_t depth);
    void CompileConditional(Tokens& tokens, int32_t depth);
    void Append(uint8_t opcode, const void* operand, size_t size);
    void Patch(size_t at, int32_t value);
    // Room for that many more entries above top.
    void Reserve(int64_t entries) {
        if (static_cast<int64_t>(top) + 1 + entries > static_cast<int64_t>(stack.size())) Grow(entries);
    }
    void Grow(int64_t entries);
    void Execute(uint8_t op);

    std::vector<uint8_t> code;
    bool compiled = false;
    std::vector<Entry> stack;
    int32_t top = -1;
};
