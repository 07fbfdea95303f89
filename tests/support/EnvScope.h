#pragma once

#include <cstdlib>
#include <string>

namespace testsupport {

// Sets (or with null unsets) an environment variable for the scope.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : name(name) {
        const char* old = std::getenv(name);
        had = old != nullptr;
        if (had) saved = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvScope() {
        if (had) {
            ::setenv(name, saved.c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    const char* name;
    bool had = false;
    std::string saved;
};

}  // namespace testsupport
