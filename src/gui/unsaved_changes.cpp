/*
 * Keeps one flag per content and turns the flags into the German questions shown before unsaved
 * work is lost or left out of publishing. Marking and clearing one content both go through set,
 * which signals only a real change, and the queries read the same array. A content's enum value is
 * its index there and, for a text, its row in text_page_table, so the two orders must agree.
 * Closing and importing share one line-by-line list; publishing joins the names into a sentence.
 */
#include "unsaved_changes.h"

#include "shop/text_pages.h"

#include <QStringList>

namespace korvana {

void unsaved_changes::set(content c, bool unsaved) {
    bool& flag = unsaved_[static_cast<std::size_t>(c)];
    // Marking a content that is already marked ends here, so repeated edits do not emit changed
    // again.
    if (flag == unsaved)
        return;
    flag = unsaved;
    emit changed();
}

void unsaved_changes::clear_all() {
    if (!any())
        return;
    unsaved_.fill(false);
    emit changed();
}

bool unsaved_changes::any() const {
    for (bool flag : unsaved_)
        if (flag)
            return true;
    return false;
}

bool unsaved_changes::any_text() const {
    // Relies on the texts holding the indices 0 to 6, ahead of the two lists.
    for (std::size_t i = 0; i < text_content_count; ++i)
        if (unsaved_[i])
            return true;
    return false;
}

std::vector<content> unsaved_changes::which() const {
    std::vector<content> list;
    for (std::size_t i = 0; i < content_count; ++i)
        if (unsaved_[i])
            list.push_back(static_cast<content>(i));
    return list;
}

// A text is named as its table names it.
QString unsaved_changes::name_of(content c) {
    if (c == content::categories)
        return QStringLiteral("Kategorien");
    if (c == content::products)
        return QStringLiteral("Produkte");
    // Both lists have returned by now, so the index is that of a text and has a row in the table.
    const std::string_view name = text_page_table[static_cast<std::size_t>(c)].name;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString unsaved_changes::listed(std::size_t new_pictures) const {
    QStringList names;
    for (content c : which()) {
        QString line = QStringLiteral("- ") + name_of(c);
        // The pictures are told only on the products' line: 1 gives the singular, 3 gives "(3 neue
        // Bilder)" and 0 adds nothing.
        if (c == content::products && new_pictures == 1)
            line += QStringLiteral(" (1 neues Bild)");
        else if (c == content::products && new_pictures > 1)
            line += QStringLiteral(" (%1 neue Bilder)").arg(new_pictures);
        names << line;
    }
    return QStringLiteral("Folgende Änderungen wurden noch nicht gespeichert:\r\r") +
           names.join(QChar('\r'));
}

QString unsaved_changes::closing_question(std::size_t new_pictures) const {
    return listed(new_pictures) +
           QStringLiteral("\r\rBeim Beenden gehen sie verloren. Möchten Sie das Programm "
                          "trotzdem beenden?");
}

QString unsaved_changes::import_question(std::size_t new_pictures) const {
    return listed(new_pictures) +
           QStringLiteral("\r\rBeim Einlesen gehen sie verloren. Möchten Sie die Dateien "
                          "trotzdem einlesen?");
}

} // namespace korvana

namespace korvana {
namespace {

struct named {
    QString words;
    bool plural;
};

named in_sentence(content c) {
    if (c == content::categories)
        return {QStringLiteral("die Kategorien"), true};
    if (c == content::products)
        return {QStringLiteral("die Produkte"), true};
    const text_page& page = text_page_table[static_cast<std::size_t>(c)];
    return {
        QString::fromUtf8(page.in_sentence.data(), static_cast<qsizetype>(page.in_sentence.size())),
        page.plural};
}

} // namespace

QString unsaved_changes::publishing_question() const {
    const std::vector<content> names = which();
    QStringList words;
    for (content c : names)
        words << in_sentence(c).words;
    // Needs at least one unsaved content: takeLast here and front below have nothing to take from
    // an empty list.
    QString listed = words.takeLast();
    if (!words.isEmpty())
        listed = words.join(QStringLiteral(", ")) + QStringLiteral(" und ") + listed;
    listed[0] = listed[0].toUpper();
    // Several contents take the plural whatever each one is; a single one follows its own name, so
    // the categories alone give "Die Kategorien sind".
    const bool plural = names.size() > 1 || in_sentence(names.front()).plural;
    return listed + (plural ? QStringLiteral(" sind") : QStringLiteral(" ist")) +
           QStringLiteral(" noch nicht gespeichert. Trotzdem veröffentlichen?");
}

} // namespace korvana
