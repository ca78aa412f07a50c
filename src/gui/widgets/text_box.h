#pragma once
// A multi-line text box seen as lines: its hard lines (paragraphs), so what is
// saved never depends on the window width and nothing is cut. Wrapping is for
// display only. Lines are 8-bit code-page texts.

#include <string>
#include <vector>

class QPlainTextEdit;

namespace korvana {

// The hard lines; the empty line after a final line break is not counted, so
// an empty box has none and a box holding one line break has one empty line.
std::vector<std::string> text_box_lines(const QPlainTextEdit& box);

// Reads the whole file (file-open error), up to its first NUL byte; every line
// break becomes a hard break.
void load_text_box(QPlainTextEdit& box, const std::string& path);

// The box's text becomes the lines, each followed by a line break.
void set_text_box_lines(QPlainTextEdit& box, const std::vector<std::string>& lines);

// The whole text with CR LF at every hard break; empty only when the box holds
// no character at all.
std::string text_box_text(const QPlainTextEdit& box);
// Sets the whole text; CR LF, lone CR and lone LF are hard breaks.
void set_text_box_text(QPlainTextEdit& box, const std::string& text);

} // namespace korvana
