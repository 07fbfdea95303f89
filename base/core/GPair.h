#pragma once

// Two values carried together, as in the payloads of page messages.
template <class A, class B>
struct GPair {
    A first;
    B second;
};
