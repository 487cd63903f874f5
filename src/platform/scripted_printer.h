// Test double of the printer: keeps each document as pages of lines (tabs become blanks)
// with the fonts set, and fails at a chosen call.
#pragma once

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
    void FailNothing() { failAt_ = 0; }

    bool Print(const std::string& text) override {
        if (Failing()) return false;
        Open();
        line_ += text;
        return true;
    }
    bool TabTo(int column) override {
        if (Failing()) return false;
        Open();
        const size_t at = column > 1 ? static_cast<size_t>(column - 1) : 0;
        if (line_.size() > at) EndOpenLine();
        line_.resize(at, ' ');
        return true;
    }
    bool EndLine() override {
        if (Failing()) return false;
        Open();
        EndOpenLine();
        return true;
    }
    bool NewPage() override {
        if (Failing()) return false;
        Open();
        if (!line_.empty()) EndOpenLine();
        open_->pages.emplace_back();
        return true;
    }
    bool EndDocument() override {
        if (Failing()) return false;
        if (open_) {
            if (!line_.empty()) EndOpenLine();
            documents.push_back(*open_);
            open_.reset();
        }
        return true;
    }
    bool SetFont(const PrinterFont& font) override {
        if (Failing()) return false;
        Open();
        open_->fonts.push_back(font);
        return true;
    }

    // Every line of the open document, pages one after the other (for assertions).
    bool DocumentOpen() const { return open_ != nullptr; }
    const Document* OpenDocument() const { return open_.get(); }

    std::vector<Document> documents;
    int calls = 0;

private:
    bool Failing() {
        ++calls;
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
