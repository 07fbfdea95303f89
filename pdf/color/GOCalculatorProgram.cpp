#include "pdf/color/GOCalculatorProgram.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "base/core/GBuffer.h"
#include "base/io/GInStream.h"
#include "pdf/color/GOCalculatorNames.h"
#include "pdf/document/GOErrorCodes.h"
#include "pdf/document/GOSimpleException.h"

namespace {

constexpr int32_t kTokenIf = 4;
constexpr int32_t kTokenIfElse = 5;
constexpr int32_t kTokenOpen = 42;
constexpr int32_t kTokenClose = 43;
constexpr int32_t kTokenEnd = 47;
constexpr int32_t kTokenReal = 48;
constexpr int32_t kTokenInteger = 49;
constexpr int32_t kTokenOther = 50;

// Longer words are no operator and no number a program writes.
constexpr size_t kMaxWord = 4096;

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

[[noreturn]] void Fail() { throw GOSimpleException(GOExceptionCode::kInvalidPostScriptFunction); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A real truncated toward zero, kept within the integers; NaN gives 0.
int32_t Saturate(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t Wrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int32_t IntOf(const GOCalculatorProgram::Entry& e) {
    return e.kind == GOCalculatorProgram::kReal ? Saturate(e.real) : e.integer;
}

}  // namespace

// The words of a program, one byte at a time from its decoded stream.
class GOCalculatorProgram::Tokens {
public:
    explicit Tokens(GInStream& source) : source(source) {}

    int32_t Next() {
        word.clear();
        bool longWord = false;
        for (;;) {
            const int c = Read();
            if (c < 0) return kTokenEnd;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0) {
                if (!word.empty()) break;
                continue;
            }
            if (c == '%') {
                // A comment runs to the line end and ends a word, as
                // PostScript reads it.
                int d;
                do d = Read();
                while (d >= 0 && d != '\n' && d != '\r');
                if (!word.empty()) break;
                continue;
            }
            if (c == '{' || c == '}') {
                if (!word.empty()) {
                    pushed = c;
                    break;
                }
                return c == '{' ? kTokenOpen : kTokenClose;
            }
            if (word.size() < kMaxWord)
                word.push_back(static_cast<char>(c));
            else
                longWord = true;
        }
        if (longWord) return kTokenOther;
        const int op = GOCalculatorNames::Find(word.data(), word.size());
        if (op >= 0) return op;
        return Number();
    }

    double real = 0;
    int32_t integer = 0;

private:
    int Read() {
        if (pushed >= 0) return std::exchange(pushed, -1);
        if (next == chunk.GetLength()) {
            chunk.SetLength(0);
            next = 0;
            if (source.Read(chunk, 4096) <= 0) return -1;
        }
        return static_cast<uint8_t>(chunk.GetData()[next++]);
    }

    // The longest leading part that forms a number, without the locale; a
    // real when it has a point or an exponent.
    int32_t Number() {
        const char* begin = word.data();
        const char* end = begin + word.size();
        if (begin != end && *begin == '+') ++begin;
        const char* digits = begin != end && *begin == '-' ? begin + 1 : begin;
        if (digits == end ||
            !(IsDigit(*digits) || (*digits == '.' && digits + 1 != end && IsDigit(digits[1]))))
            return kTokenOther;
        double value = 0;
        const auto parsed = std::from_chars(begin, end, value, std::chars_format::general);
        if (parsed.ec == std::errc::result_out_of_range) return kTokenOther;
        static constexpr char kRealMarks[] = {'.', 'e', 'E'};
        if (parsed.ec == std::errc() && std::find_first_of(begin, parsed.ptr, std::begin(kRealMarks),
                                                           std::end(kRealMarks)) != parsed.ptr) {
            real = value;
            return kTokenReal;
        }
        int32_t whole = 0;
        const auto read = std::from_chars(begin, end, whole);
        if (read.ec == std::errc()) {
            integer = whole;
            return kTokenInteger;
        }
        // An integer beyond 32 bits is the real it stands for.
        if (read.ec == std::errc::result_out_of_range && parsed.ec == std::errc()) {
            real = value;
            return kTokenReal;
        }
        return kTokenOther;
    }

    GInStream& source;
    GBuffer chunk;
    int next = 0;
    int pushed = -1;
    std::string word;
};

GOCalculatorProgram::GOCalculatorProgram() : stack(kStackStep) {}

void GOCalculatorProgram::Append(uint8_t opcode, const void* operand, size_t size) {
    if (code.size() + 1 + size > static_cast<size_t>(kMaxCode)) Fail();
    code.push_back(opcode);
    const uint8_t* bytes = static_cast<const uint8_t*>(operand);
    code.insert(code.end(), bytes, bytes + size);
}

void GOCalculatorProgram::Patch(size_t at, int32_t value) { std::memcpy(code.data() + at, &value, 4); }

void GOCalculatorProgram::Compile(GInStream& source) {
    compiled = false;
    code.clear();
    Tokens tokens(source);
    try {
        if (tokens.Next() != kTokenOpen) Fail();
        CompileProcedure(tokens, 1);
    } catch (...) {
        code.clear();
        throw;
    }
    compiled = true;
}

void GOCalculatorProgram::CompileProcedure(Tokens& tokens, int32_t depth) {
    if (depth > kMaxNesting) Fail();
    for (;;) {
        const int32_t token = tokens.Next();
        if ((token >= 0 && token <= 3) || (token >= 6 && token <= 41)) {
            Append(static_cast<uint8_t>(token), nullptr, 0);
        } else if (token == kTokenReal) {
            Append(kPushReal, &tokens.real, sizeof tokens.real);
        } else if (token == kTokenInteger) {
            Append(kPushInteger, &tokens.integer, sizeof tokens.integer);
        } else if (token == kTokenOpen) {
            CompileConditional(tokens, depth + 1);
        } else if (token == kTokenClose) {
            return;
        } else {
            Fail();
        }
    }
}

void GOCalculatorProgram::CompileConditional(Tokens& tokens, int32_t depth) {
    const int32_t placeholder = 0;
    Append(kJumpIfFalse, &placeholder, 4);
    const size_t condition = code.size() - 4;
    CompileProcedure(tokens, depth);
    int32_t token = tokens.Next();
    if (token == kTokenOpen) {
        // The false branch starts after the jump over it.
        Patch(condition, static_cast<int32_t>(code.size() + 5));
        Append(kJump, &placeholder, 4);
        const size_t over = code.size() - 4;
        CompileProcedure(tokens, depth);
        Patch(over, static_cast<int32_t>(code.size()));
        if (tokens.Next() != kTokenIfElse) Fail();
        return;
    }
    Patch(condition, static_cast<int32_t>(code.size()));
    if (token != kTokenIf) Fail();
}

double GOCalculatorProgram::RealOf(const Entry& entry) {
    return entry.kind == kReal ? entry.real : static_cast<double>(entry.integer);
}

void GOCalculatorProgram::Grow(int64_t entries) {
    const int64_t needed = static_cast<int64_t>(top) + 1 + entries;
    if (needed <= static_cast<int64_t>(stack.size())) return;
    if (needed > kMaxStack) Fail();
    stack.resize(static_cast<size_t>(std::min<int64_t>(needed - 1 + kStackStep, kMaxStack)));
}

void GOCalculatorProgram::Run(const double* inputs, int32_t count) {
    if (!compiled) Fail();
    top = -1;
    if (count < 0) Fail();
    Reserve(count);
    for (int32_t i = 0; i < count; ++i) stack[static_cast<size_t>(++top)] = {kReal, 0, inputs[i]};
    const size_t size = code.size();
    size_t pc = 0;
    while (pc < size) {
        const uint8_t op = code[pc++];
        if (op == kPushReal) {
            Reserve(1);
            Entry& e = stack[static_cast<size_t>(++top)];
            e.kind = kReal;
            std::memcpy(&e.real, code.data() + pc, 8);
            pc += 8;
        } else if (op == kPushInteger) {
            Reserve(1);
            Entry& e = stack[static_cast<size_t>(++top)];
            e.kind = kInteger;
            std::memcpy(&e.integer, code.data() + pc, 4);
            pc += 4;
        } else if (op == kJump) {
            int32_t to;
            std::memcpy(&to, code.data() + pc, 4);
            pc = static_cast<size_t>(to);
        } else if (op == kJumpIfFalse) {
            if (top < 0) Fail();
            const Entry& c = stack[static_cast<size_t>(top--)];
            if (c.kind != kBoolean) Fail();
            int32_t to;
            std::memcpy(&to, code.data() + pc, 4);
            pc = c.integer == 0 ? static_cast<size_t>(to) : pc + 4;
        } else {
            Execute(op);
        }
    }
}

// Inlined into the run loop, its only caller.
[[gnu::always_inline]] inline void GOCalculatorProgram::Execute(uint8_t op) {
    auto need = [&](int32_t n) {
        if (top + 1 < n) Fail();
    };
    auto at = [&](int32_t fromTop) -> Entry& { return stack[static_cast<size_t>(top - fromTop)]; };
    auto setInt = [](Entry& e, int32_t v) {
        e.kind = kInteger;
        e.integer = v;
    };
    auto setReal = [](Entry& e, double v) {
        e.kind = kReal;
        e.real = v;
    };
    auto setBool = [](Entry& e, bool v) {
        e.kind = kBoolean;
        e.integer = v ? 1 : 0;
    };
    switch (op) {
        case 0:
        case 1:
        case 2: {
            need(2);
            Entry& a = at(1);
            const Entry& b = at(0);
            if (a.kind != b.kind || a.kind == kReal) Fail();
            const int32_t x = a.integer;
            const int32_t y = b.integer;
            const int32_t r = op == 0 ? (x & y) : op == 1 ? (x | y) : (x ^ y);
            a.integer = r;
            --top;
            return;
        }
        case 3: {
            need(1);
            Entry& a = at(0);
            if (a.kind == kBoolean)
                a.integer = a.integer ? 0 : 1;
            else if (a.kind == kInteger)
                a.integer = ~a.integer;
            else
                Fail();
            return;
        }
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11: {
            need(2);
            Entry& a = at(1);
            const Entry& b = at(0);
            int c;
            if (a.kind == kReal || b.kind == kReal) {
                const double x = RealOf(a);
                const double y = RealOf(b);
                c = op == 6    ? x == y
                    : op == 7  ? x >= y
                    : op == 8  ? x > y
                    : op == 9  ? x <= y
                    : op == 10 ? x < y
                               : x != y;
            } else {
                const int32_t x = a.integer;
                const int32_t y = b.integer;
                c = op == 6    ? x == y
                    : op == 7  ? x >= y
                    : op == 8  ? x > y
                    : op == 9  ? x <= y
                    : op == 10 ? x < y
                               : x != y;
            }
            setBool(a, c != 0);
            --top;
            return;
        }
        case 12:
            need(1);
            --top;
            return;
        case 13: {
            need(1);
            Reserve(1);
            const Entry copy = at(0);
            stack[static_cast<size_t>(++top)] = copy;
            return;
        }
        case 14: {
            need(2);
            const int32_t n = IntOf(at(0));
            --top;
            if (n <= 0) return;
            if (n > top + 1) Fail();
            Reserve(n);
            const int32_t from = top - n + 1;
            for (int32_t i = 0; i < n; ++i)
                stack[static_cast<size_t>(top + 1 + i)] = stack[static_cast<size_t>(from + i)];
            top += n;
            return;
        }
        case 15: {
            need(2);
            std::swap(at(0), at(1));
            return;
        }
        case 16: {
            need(1);
            const int32_t n = IntOf(at(0));
            if (n < 0 || n >= top) Fail();
            at(0) = stack[static_cast<size_t>(top - 1 - n)];
            return;
        }
        case 17: {
            need(2);
            int32_t j = IntOf(at(0));
            const int32_t n = IntOf(at(1));
            top -= 2;
            if (n <= 0) return;
            if (n > top + 1) Fail();
            if (j < 0 || j >= n) j = static_cast<int32_t>(((static_cast<int64_t>(j) % n) + n) % n);
            if (j == 0) return;
            // Entry k moves to (k + j) mod n: a rotation right by j.
            Entry* first = stack.data() + (top - n + 1);
            if (j == 1) {
                const Entry last = first[n - 1];
                for (int32_t k = n - 1; k > 0; --k) first[k] = first[k - 1];
                first[0] = last;
            } else if (j == n - 1) {
                const Entry head = first[0];
                for (int32_t k = 0; k < n - 1; ++k) first[k] = first[k + 1];
                first[n - 1] = head;
            } else {
                std::rotate(first, first + (n - j), first + n);
            }
            return;
        }
        case 18: {
            need(1);
            Entry& a = at(0);
            if (a.kind == kInteger)
                a.integer = a.integer < 0 ? Wrap(-static_cast<int64_t>(a.integer)) : a.integer;
            else
                setReal(a, std::fabs(RealOf(a)));
            return;
        }
        case 19:
        case 33:
        case 38: {
            need(2);
            Entry& a = at(1);
            const Entry& b = at(0);
            if (a.kind == kInteger && b.kind == kInteger) {
                const int64_t x = a.integer;
                const int64_t y = b.integer;
                a.integer = Wrap(op == 19 ? x + y : op == 38 ? x - y : x * y);
            } else {
                const double x = RealOf(a);
                const double y = RealOf(b);
                setReal(a, op == 19 ? x + y : op == 38 ? x - y : x * y);
            }
            --top;
            return;
        }
        case 20: {
            need(2);
            Entry& a = at(1);
            double angle = std::atan2(RealOf(a), RealOf(at(0))) * kDegrees;
            if (angle < 0) angle += 360;
            setReal(a, angle);
            --top;
            return;
        }
        case 21: {
            need(2);
            Entry& a = at(1);
            const int32_t shift = IntOf(at(0));
            const int32_t value = IntOf(a);
            int32_t r;
            if (shift >= 0)
                r = Wrap(static_cast<int64_t>(static_cast<uint32_t>(value) << (shift % 32)));
            else
                r = value >> static_cast<int32_t>((-static_cast<int64_t>(shift)) % 32);
            setInt(a, r);
            --top;
            return;
        }
        case 22:
        case 28: {
            need(1);
            Entry& a = at(0);
            setReal(a, op == 22 ? std::ceil(RealOf(a)) : std::floor(RealOf(a)));
            return;
        }
        case 23:
        case 36: {
            need(1);
            Entry& a = at(0);
            const double radians = RealOf(a) / kDegrees;
            setReal(a, op == 23 ? std::cos(radians) : std::sin(radians));
            return;
        }
        case 24: {
            need(1);
            Entry& a = at(0);
            setInt(a, IntOf(a));
            return;
        }
        case 25: {
            need(1);
            Entry& a = at(0);
            setReal(a, RealOf(a));
            return;
        }
        case 26: {
            need(2);
            Entry& a = at(1);
            const double y = RealOf(at(0));
            setReal(a, y == 0 ? 0.0 : RealOf(a) / y);
            --top;
            return;
        }
        case 27: {
            need(2);
            Entry& a = at(1);
            setReal(a, std::pow(RealOf(a), RealOf(at(0))));
            --top;
            return;
        }
        case 29:
        case 32: {
            need(2);
            Entry& a = at(1);
            const int32_t x = IntOf(a);
            const int32_t y = IntOf(at(0));
            int32_t r = 0;
            if (y == -1)
                r = op == 29 ? Wrap(-static_cast<int64_t>(x)) : 0;
            else if (y != 0)
                r = op == 29 ? x / y : x % y;
            setInt(a, r);
            --top;
            return;
        }
        case 30:
        case 31: {
            need(1);
            Entry& a = at(0);
            setReal(a, op == 30 ? std::log(RealOf(a)) : std::log10(RealOf(a)));
            return;
        }
        case 34: {
            need(1);
            Entry& a = at(0);
            if (a.kind == kInteger)
                a.integer = Wrap(-static_cast<int64_t>(a.integer));
            else
                setReal(a, -RealOf(a));
            return;
        }
        case 35:
        case 39: {
            need(1);
            Entry& a = at(0);
            if (a.kind == kReal)
                setInt(a, Saturate(op == 35 ? std::floor(a.real + 0.5) : std::trunc(a.real)));
            return;
        }
        case 37: {
            need(1);
            Entry& a = at(0);
            setReal(a, std::sqrt(RealOf(a)));
            return;
        }
        case 40:
        case 41: {
            Reserve(1);
            setBool(stack[static_cast<size_t>(++top)], op == 40);
            return;
        }
        default:
            Fail();
    }
}
