#include "pdf/color/GOCalculatorNames.h"

#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kNames[] = {
    "and",     "or",  "xor",   "not",  "if",   "ifelse", "eq",       "ge",   "gt",   "le",   "lt",
    "ne",      "pop", "dup",   "copy", "exch", "index",  "roll",     "abs",  "add",  "atan", "bitshift",
    "ceiling", "cos", "cvi",   "cvr",  "div",  "exp",    "floor",    "idiv", "ln",   "log",  "mod",
    "mul",     "neg", "round", "sin",  "sqrt", "sub",    "truncate", "true", "false"};

std::mutex lock;
std::vector<const char*> table;

}  // namespace

void GOCalculatorNames::Fill() {
    std::lock_guard<std::mutex> hold(lock);
    table.assign(std::begin(kNames), std::end(kNames));
}

void GOCalculatorNames::Clear() {
    std::lock_guard<std::mutex> hold(lock);
    table.clear();
}

size_t GOCalculatorNames::Count() {
    std::lock_guard<std::mutex> hold(lock);
    return table.size();
}

int GOCalculatorNames::Find(const char* name) { return Find(name, std::strlen(name)); }

int GOCalculatorNames::Find(const char* name, size_t length) {
    const std::string_view word(name, length);
    std::lock_guard<std::mutex> hold(lock);
    for (size_t i = 0; i < table.size(); ++i)
        if (word == table[i]) return static_cast<int>(i);
    return -1;
}

const char* GOCalculatorNames::Name(int code) {
    std::lock_guard<std::mutex> hold(lock);
    return code >= 0 && static_cast<size_t>(code) < table.size() ? table[static_cast<size_t>(code)] : nullptr;
}
