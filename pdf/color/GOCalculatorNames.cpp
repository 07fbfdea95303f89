#include "pdf/color/GOCalculatorNames.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kNames[] = {
    "abs",      "add", "atan",   "ceiling", "cos", "cvi",   "cvr",   "div",  "exp", "floor",    "idiv",
    "ln",       "log", "mod",    "mul",     "neg", "round", "sin",   "sqrt", "sub", "truncate", "and",
    "bitshift", "eq",  "false",  "ge",      "gt",  "le",    "lt",    "ne",   "not", "or",       "true",
    "xor",      "if",  "ifelse", "copy",    "dup", "exch",  "index", "pop",  "roll"};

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

int GOCalculatorNames::Find(const char* name) {
    std::lock_guard<std::mutex> hold(lock);
    for (size_t i = 0; i < table.size(); ++i)
        if (std::strcmp(table[i], name) == 0) return static_cast<int>(i);
    return -1;
}
