#pragma once
// What a screen reader sees of a uniform_list_view: a list whose children
// are its entries, each with its text, place and selection, made only for the
// entries asked about.

#include <QAccessibleWidget>
#include <QHash>
#include <QMetaObject>

#include <vector>

namespace korvana {

class uniform_list_view;

class list_accessible : public QAccessibleWidget {
public:
    explicit list_accessible(uniform_list_view* view);
    ~list_accessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // The entries' interfaces stand for row numbers: after rows moved they
    // are made anew.
    void forget_entries();

    // Installed once as a factory of QAccessible.
    static QAccessibleInterface* make(const QString& class_name, QObject* object);

private:
    uniform_list_view* view() const;

    mutable QHash<int, QAccessible::Id> entries_;
    std::vector<QMetaObject::Connection> watching_;
};

} // namespace korvana
