/*
 * Converts between the 8-bit code-page text of the fields and Qt's strings by way of UTF-8. Paths
 * are UTF-8 already and skip the code-page step, so the two pairs of functions must not be mixed.
 */
#include "platform/widget_text.h"

#include "store/codec.h"

#include <QLineEdit>

namespace korvana {

QString to_qt(std::string_view text) {
    return QString::fromStdString(cp1252_to_display(text));
}

std::string from_qt(const QString& text) {
    return utf8_to_cp1252(text.toStdString());
}

QString path_to_qt(std::string_view path) {
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

std::string path_from_qt(const QString& text) {
    return text.toStdString();
}

std::string field_text(const QLineEdit& field) {
    return from_qt(field.text());
}

void set_field_text(QLineEdit& field, std::string_view text) {
    field.setText(to_qt(text));
}

} // namespace korvana
