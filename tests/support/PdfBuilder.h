#pragma once

#include <string>
#include <vector>

#include "support/ClassicPdf.h"

// A file with a correct cross-reference table: object 1 is the catalog
// (with extra entries), object 2 the Pages node of the pages added.
class PdfBuilder {
public:
    PdfBuilder() : objects(2) {}

    int Add(const std::string& body) {
        objects.push_back(body);
        return static_cast<int>(objects.size());
    }
    int AddPage(const std::string& extra = "") {
        const int number = Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + extra + " >>");
        pages.push_back(number);
        return number;
    }
    // A stream object of data with the extra dictionary entries.
    int AddStream(const std::string& dict, const std::string& data) {
        return Add("<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                   "\nendstream");
    }
    void SetBody(int number, const std::string& body) { objects[static_cast<size_t>(number - 1)] = body; }

    std::string Build(const std::string& catalogExtra = "", const std::string& version = "1.7",
                      const std::string& trailerExtra = "") {
        std::string kids;
        for (int page : pages) kids += std::to_string(page) + " 0 R ";
        objects[0] = "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>";
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
        return ClassicPdf(objects, version, trailerExtra);
    }

private:
    std::vector<std::string> objects;
    std::vector<int> pages;
};
