#pragma once

namespace countedtest {

// A counted object that records its deletion.
template <class Base>
struct Counted : Base {
    explicit Counted(int* deletions) : deletions(deletions) {}
    ~Counted() override { ++*deletions; }
    int* deletions;
};

}  // namespace countedtest
