#pragma once
// Printing as the user does it, to a PDF file: Print, and the print dialog answered with "Print to File
// (PDF)". The pages are read back with poppler's pdftotext: as laid-out text, and as words with their
// boxes (in points) where a position matters.
#include "framework/printjob.h"
#include "framework/printpreview.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <array>
#include <cstdio>
#include <regex>
#include <sstream>

namespace printtest {

struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

struct Page {
    double width = 0, height = 0;
    std::vector<Word> words;
};

// The standard output of a command.
inline std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pPipe = ::popen(command.c_str(), "r");
    if (pPipe == nullptr) {
        return out;
    }
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pPipe)) > 0) {
        out.append(buffer.data(), n);
    }
    ::pclose(pPipe);
    return out;
}

// The pages of a PDF as pdftotext -layout gives them.
inline std::vector<std::string> LayoutPages(const std::string& pdf) {
    const std::string text = RunCommand("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    std::vector<std::string> pages;
    std::string page;
    for (char c : text) {
        if (c == '\f') {
            pages.push_back(page);
            page.clear();
        } else {
            page += c;
        }
    }
    return pages;
}

inline std::vector<std::string> Lines(const std::string& page) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The words of every page with their boxes, in points from the page's top-left corner.
inline std::vector<Page> WordPages(const std::string& pdf) {
    const std::string html = RunCommand("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
    static const std::regex kPage(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const std::regex kWord(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Page> pages;
    std::istringstream in(html);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, kPage)) {
            pages.push_back({std::stod(m[1]), std::stod(m[2]), {}});
        } else if (std::regex_search(line, m, kWord) && !pages.empty()) {
            pages.back().words.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
        }
    }
    return pages;
}

inline const Word* FindWord(const Page& page, const std::string& text, size_t nth = 0) {
    for (const Word& word : page.words) {
        if (word.text == text && nth-- == 0) {
            return &word;
        }
    }
    return nullptr;
}

// Answers the next print dialog with "Print to File (PDF)" on A4 paper in the given orientation.
inline std::function<bool(fw::PrintDialogRequest&)> PrintToFile(const std::string& pdf,
                                                                QPageLayout::Orientation orientation) {
    return [pdf, orientation](fw::PrintDialogRequest& request) {
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(QString::fromStdString(pdf));
        request.printer->setPageSize(QPageSize(QPageSize::A4));
        request.printer->setPageOrientation(orientation);
        return true;
    };
}

// The application's printer as a fresh start finds it on a machine without printers.
inline void ResetAppPrinter() {
    QPrinter& printer = fw::GetAppPrinter();
    printer.setOutputFileName(QString());
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
}

}  // namespace printtest
