#pragma once
// 8-bit code-page text in and out of widgets; a typed character outside the
// code page comes back as a numeric character reference, and such a
// reference is shown as its character.

#include <QString>

#include <string>
#include <string_view>

class QLineEdit;

namespace korvana {

QString to_qt(std::string_view text);
std::string from_qt(const QString& text);

// Paths (UTF-8 on every platform) for display and back.
QString path_to_qt(std::string_view path);
std::string path_from_qt(const QString& text);

std::string field_text(const QLineEdit& field);
void set_field_text(QLineEdit& field, std::string_view text);

} // namespace korvana
