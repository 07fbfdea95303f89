#pragma once

// Page trees whose pages tell their first index by their MediaBox width
// (100 + index), so that any tool's page sizes show the page order.

#include <string>
#include <vector>

#include "support/ClassicPdf.h"

namespace pagetree {

// Object n is objects[n - 1]; page i has the MediaBox width 100 + i, so its
// place can be read back from any tool's page sizes.
inline std::string Page(int i, int parent) {
    return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 " +
           std::to_string(100 + i) + " 200] >>";
}

// The tree of the page-access example: Pages{5, [Pages{2, [P0, P1]}, P2,
// Pages{2, [P3, P4]}]} with the pages at objects 5 to 9.
inline std::string ExampleTree(const std::string& leafExtra = "") {
    std::vector<std::string> o = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 5 /Kids [3 0 R 7 0 R 4 0 R] >>",
        "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [5 0 R 6 0 R] >>",
        "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [8 0 R 9 0 R] >>",
        Page(0, 3),
        Page(1, 3),
        Page(2, 2),
        Page(3, 4),
        Page(4, 4) + leafExtra,
    };
    return ClassicPdf(o);
}

// n pages under one Pages node.
inline std::string FlatTree(int n) {
    std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int i = 0; i < n; ++i) {
        o.push_back(Page(i, 2));
        kids += std::to_string(3 + i) + " 0 R ";
    }
    o[1] = "<< /Type /Pages /Count " + std::to_string(n) + " /Kids [" + kids + "] >>";
    return ClassicPdf(o);
}

}  // namespace pagetree
