/*
 * Converts between a text box's document and 8-bit text, as lines or as one string with CR LF.
 * Reading goes through hard_lines, where an empty document gives one empty line; each caller
 * treats that case in its own way. Loading a file ends in set_text_box_text, which brings the line
 * breaks to LF.
 */
#include "widgets/text_box.h"

#include "platform/widget_text.h"

#include "store/files.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace korvana {
namespace {

// Paragraphs of the document; a line separator inside a block is a hard
// break too. Block text keeps no-break spaces, unlike toPlainText().
std::vector<std::string> hard_lines(const QPlainTextEdit& box) {
    std::vector<std::string> lines;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        const auto parts = block.text().split(QChar::LineSeparator);
        for (const auto& part : parts)
            lines.push_back(from_qt(part));
    }
    return lines;
}

} // namespace

std::vector<std::string> text_box_lines(const QPlainTextEdit& box) {
    auto lines = hard_lines(box);
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

void load_text_box(QPlainTextEdit& box, const std::string& path) {
    std::string bytes = read_file(path);
    // Without a NUL, find gives npos, the largest value, and min keeps the full size.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    set_text_box_text(box, bytes);
}

void set_text_box_lines(QPlainTextEdit& box, const std::vector<std::string>& lines) {
    QString text;
    for (const auto& line : lines) {
        text += to_qt(line);
        text += QChar('\n');
    }
    box.setPlainText(text);
}

std::string text_box_text(const QPlainTextEdit& box) {
    const auto lines = hard_lines(box);
    // A box with one line break has two empty lines instead and gives CR LF.
    if (lines.size() == 1 && lines.front().empty())
        return {};
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

void set_text_box_text(QPlainTextEdit& box, const std::string& text) {
    QString q = to_qt(text);
    // Pairs come first: if lone CRs were replaced before them, one CR LF would become two breaks.
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(QChar('\r'), QChar('\n'));
    box.setPlainText(q);
}

} // namespace korvana
