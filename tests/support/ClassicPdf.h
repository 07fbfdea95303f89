#pragma once

// A PDF file of the given object bodies (object n is objects[n - 1]) with a
// correct cross-reference table; object 1 is the catalog.

#include <cstdio>
#include <string>
#include <vector>

inline std::string ClassicPdf(const std::vector<std::string>& objects, const std::string& version = "1.7",
                              const std::string& trailerExtra = "") {
    std::string pdf = "%PDF-" + version + "\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" +
           (trailerExtra.empty() ? "" : " " + trailerExtra) + " >>\nstartxref\n" + std::to_string(xref) +
           "\n%%EOF\n";
    return pdf;
}
