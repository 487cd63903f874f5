// Test double of the printer: keeps each document as pages of lines (tabs become blanks)
// with the fonts set, and fails at a chosen call.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/printer.h"

class RecordingPrinter final : public PrinterSink {
public:
    struct Document {
        std::vector<std::vector<std::string>> pages;  // complete lines of each page
        std::vector<PrinterFont> fonts;
    };

    RecordingPrinter() { InstallPrinter(this); }
    ~RecordingPrinter() override { InstallPrinter(nullptr); }
    RecordingPrinter(const RecordingPrinter&) = delete;
    RecordingPrinter& operator=(const RecordingPrinter&) = delete;

    // The call numbered k (from 1, counting every call from now) fails, and with
    // `onward` every call after it too.
    void FailAt(int k, bool onward = false) {
        failAt_ = calls + k;
        failOnward_ = onward;
    }
    void FailNothing() {
        failAt_ = 0;
        failWhen = nullptr;
    }
    // Fails every call for which this answers true, given the call's name ("Print",
    // "TabTo", "EndLine", "NewPage", "EndDocument", "SetFont") and its text.
    std::function<bool(const std::string& call, const std::string& text)> failWhen;

    bool Print(const std::string& text) override {
        if (Failing("Print", text)) return false;
        Open();
        line_ += text;
        return true;
    }
    bool TabTo(int column) override {
        if (Failing("TabTo", std::to_string(column))) return false;
        Open();
        const size_t at = column > 1 ? static_cast<size_t>(column - 1) : 0;
        if (line_.size() > at) EndOpenLine();
        line_.resize(at, ' ');
        return true;
    }
    bool EndLine() override {
        if (Failing("EndLine", "")) return false;
        Open();
        EndOpenLine();
        return true;
    }
    bool NewPage() override {
        if (Failing("NewPage", "")) return false;
        Open();
        if (!line_.empty()) EndOpenLine();
        open_->pages.emplace_back();
        return true;
    }
    bool EndDocument() override {
        if (Failing("EndDocument", "")) return false;
        if (open_) {
            if (!line_.empty()) EndOpenLine();
            // A document with nothing printed on it prints nothing.
            bool printed = false;
            for (const auto& page : open_->pages) printed = printed || !page.empty();
            if (printed) documents.push_back(*open_);
            open_.reset();
        }
        return true;
    }
    bool SetFont(const PrinterFont& font) override {
        if (Failing("SetFont", font.name)) return false;
        Open();
        open_->fonts.push_back(font);
        return true;
    }

    void SetPageLines(int lines) override { pageLines = lines; }
    void SetPageColumns(int columns) override { pageColumns = columns; }
    std::string DocumentFile() const override { return documentFile; }

    // Every line of the open document, pages one after the other (for assertions).
    bool DocumentOpen() const { return open_ != nullptr; }
    const Document* OpenDocument() const { return open_.get(); }

    // The finished documents as text: "=== document", "--- page N", then each line
    // between bars; a font set shows as "font NAME SIZE".
    std::string Transcript() const {
        std::string out;
        for (const Document& d : documents) {
            out += "=== document\n";
            for (const PrinterFont& f : d.fonts) out += "font " + f.name + " " + std::to_string(f.pointSize) + "\n";
            for (size_t p = 0; p < d.pages.size(); ++p) {
                out += "--- page " + std::to_string(p + 1) + "\n";
                for (const std::string& line : d.pages[p]) out += "|" + line + "|\n";
            }
        }
        return out;
    }

    std::vector<Document> documents;
    int calls = 0;  // SetPageLines and SetPageColumns, which cannot fail, are not counted
    int pageLines = 0;  // as last given
    int pageColumns = 0;  // as last given
    std::string documentFile;  // what DocumentFile answers

private:
    bool Failing(const std::string& call, const std::string& text) {
        ++calls;
        if (failWhen && failWhen(call, text)) return true;
        return failAt_ > 0 && (calls == failAt_ || (failOnward_ && calls > failAt_));
    }
    void Open() {
        if (!open_) {
            open_ = std::make_unique<Document>();
            open_->pages.emplace_back();
        }
    }
    void EndOpenLine() {
        open_->pages.back().push_back(line_);
        line_.clear();
    }
    std::unique_ptr<Document> open_;
    std::string line_;
    int failAt_ = 0;
    bool failOnward_ = false;
};
