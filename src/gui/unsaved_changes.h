#pragma once
// Which of the program's contents have changes not yet saved: the seven texts,
// the categories and the products.

#include <QObject>
#include <QString>

#include <array>
#include <vector>

namespace korvana {

// The seven texts first, in the order of the text table (text_rows.h checks
// it), then the two lists.
enum class content {
    welcome,
    agb,
    impressum,
    kontakt,
    versand,
    widerruf,
    wir,
    categories,
    products
};
inline constexpr std::size_t content_count = 9;
inline constexpr std::size_t text_content_count = 7;

class unsaved_changes : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void mark(content c) { set(c, true); }
    void clear(content c) { set(c, false); }
    void clear_all();

    bool has(content c) const { return unsaved_[static_cast<std::size_t>(c)]; }
    bool any() const;
    bool any_text() const;
    // The unsaved contents, in the order of the tabs.
    std::vector<content> which() const;

    // The German name of a content for the user ("AGB", "Kategorien", ...).
    static QString name_of(content c);
    // The question asked before closing with unsaved changes; the products'
    // line counts the pictures that would be lost with them.
    QString closing_question(std::size_t new_pictures = 0) const;
    // The question asked before an import replaces the working copies, with
    // the same list.
    QString import_question(std::size_t new_pictures = 0) const;
    // The question asked before publishing with unsaved changes ("Die AGB
    // sind noch nicht gespeichert. Trotzdem veröffentlichen?").
    QString publishing_question() const;

signals:
    void changed();

private:
    void set(content c, bool unsaved);
    // The questions' first line and the unsaved contents, one line each.
    QString listed(std::size_t new_pictures) const;
    std::array<bool, content_count> unsaved_{};
};

} // namespace korvana
