#pragma once

// Hand-written form files for the form tests: a catalog with AcroForm, one
// page whose Annots lists the widget annotations, and the field objects the
// test adds.

#include <string>
#include <vector>

#include "support/ClassicPdf.h"

class FormPdf {
public:
    // Objects 1 to 4: catalog, pages, form, page.
    FormPdf() : objects(4) {}

    // The number the next Add gets.
    int Next() const { return static_cast<int>(objects.size()) + 1; }
    int Add(const std::string& body) {
        objects.push_back(body);
        return static_cast<int>(objects.size());
    }
    void Set(int number, const std::string& body) { objects[static_cast<size_t>(number - 1)] = body; }
    // A root listed in Fields.
    void Root(int number) { roots += Ref(number) + " "; }
    // A widget annotation on the page.
    void Widget(int number) { annots += Ref(number) + " "; }

    static std::string Ref(int number) { return std::to_string(number) + " 0 R"; }

    std::string Build(const std::string& formExtra = "") {
        objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>";
        objects[1] = "<< /Type /Pages /Kids [4 0 R] /Count 1 >>";
        objects[2] = "<< /Fields [" + roots + "] " + formExtra + " >>";
        objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>";
        return ClassicPdf(objects);
    }

private:
    std::vector<std::string> objects;
    std::string roots;
    std::string annots;
};
