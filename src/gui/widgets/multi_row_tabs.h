#pragma once
// A tab control whose tabs wrap into several rows instead of scrolling, so
// every tab stays in sight. As with multi-line tabs elsewhere, the row of the
// current tab moves next to the page. Tabs are drawn by the style.

#include <QIcon>
#include <QString>
#include <QWidget>

#include <vector>

class QStackedWidget;

namespace korvana {

class multi_row_tabs;

// The rows of tab captions above the page; a click chooses a tab.
class tab_rows : public QWidget {
    Q_OBJECT
public:
    explicit tab_rows(multi_row_tabs& tabs);
    // Arranges the tabs for the width; gives the height they take.
    int arrange(int width);
    QRect tab_rect(int index) const;
    // The current tab is drawn with the focus mark while the keyboard focus
    // is on its page (the rows themselves take no focus).
    bool shows_focus() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent*) override;

private:
    int tab_at(QPoint point) const;
    QSize natural_size(int index) const;

    multi_row_tabs& tabs_;
    std::vector<QRect> rects_;
    int hovered_ = -1;
};

class multi_row_tabs : public QWidget {
    Q_OBJECT
public:
    explicit multi_row_tabs(QWidget* parent = nullptr);

    int addTab(QWidget* page, const QString& caption);
    int count() const { return static_cast<int>(captions_.size()); }
    QString tabText(int index) const;
    // A small icon before a tab's caption; a null icon shows none.
    void setTabIcon(int index, const QIcon& icon);
    QIcon tabIcon(int index) const;
    QWidget* widget(int index) const;
    int indexOf(QWidget* page) const;
    int currentIndex() const;
    QWidget* currentWidget() const;
    // The rows of captions (their clicks choose a tab) and a tab's place there.
    tab_rows* rows() const { return rows_; }
    QRect tabRect(int index) const { return rows_->tab_rect(index); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget* page);

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void arrange();
    QRect pane_rect() const;

    std::vector<QString> captions_;
    std::vector<QIcon> icons_;
    tab_rows* rows_;
    QStackedWidget* pages_;
};

} // namespace korvana
