#pragma once

// Hand-written annotation pages and a recorder of the change messages.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/core/GSignal.h"
#include "pdf/interactive/GOAnnotation.h"

namespace annottest {

// A one-page file (612 x 792) whose Annots lists the given annotation
// dictionaries (objects 5, 6, ...) followed by the extra objects, numbered
// from 5 + annotations.size(). The page is object 3, its content 4.
inline std::string AnnotatedPagePdf(const std::vector<std::string>& annotations,
                                    const std::vector<std::string>& extra = {},
                                    const std::string& content = "") {
    std::string refs;
    std::string objects;
    int number = 5;
    for (const std::string& a : annotations) {
        refs += std::to_string(number) + " 0 R ";
        objects += std::to_string(number++) + " 0 obj\n" + a + "\nendobj\n";
    }
    for (const std::string& e : extra) objects += std::to_string(number++) + " 0 obj\n" + e + "\nendobj\n";
    return "%PDF-1.6\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
           "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
           "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [" +
           refs + "] >>\nendobj\n4 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
           content + "\nendstream\nendobj\n" + objects + "trailer\n<< /Root 1 0 R /Size " +
           std::to_string(number) + " >>\n%%EOF\n";
}

// A stream object's text.
inline std::string StreamObject(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Every 312 and 313 sent while it lives, in order.
class ChangeRecorder : public GReceiver<GOAnnotChangeMessage> {
public:
    struct Entry {
        int32_t id;
        std::string key;
        int32_t page;
    };

    ChangeRecorder() {
        Connect(GOAnnotSignal::kWillChange);
        Connect(GOAnnotSignal::kDidChange);
    }
    ~ChangeRecorder() override {
        Disconnect(GOAnnotSignal::kWillChange);
        Disconnect(GOAnnotSignal::kDidChange);
    }
    void Receive(int32_t id, const GOAnnotChangeMessage& message) override {
        const GBuffer& text = message.key.GetText();
        entries.push_back(
            {id, std::string(text.GetData(), static_cast<size_t>(text.GetLength())), message.pageIndex});
    }

    // The entries as "312 F 0" lines joined by ", ".
    std::string Text() const {
        std::string out;
        for (const Entry& e : entries) {
            if (!out.empty()) out += ", ";
            out += std::to_string(e.id) + " " + e.key + " " + std::to_string(e.page);
        }
        return out;
    }

    std::vector<Entry> entries;
};

}  // namespace annottest
