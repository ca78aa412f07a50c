/*
 * Lays out tabs in rows above a stack of pages and draws them. multi_row_tabs holds captions and
 * icons in vectors parallel to the pages of the stack, which also keeps the current index;
 * tab_rows asks it for these and itself keeps the rectangles and the hovered tab. A click goes
 * from tab_rows to setCurrentIndex, which switches the page, arranges again and then emits
 * currentChanged. Whatever alters a tab's size, the current tab or the width must be followed by
 * arrange, because painting and hit tests read the stored rectangles.
 */
#include "widgets/multi_row_tabs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

#include <cmath>
#include <cstdlib>

namespace korvana {
namespace {

// Tab indexes by row, top row first. Rows are filled towards an even share
// of the total width so that they come out about equally long.
std::vector<std::vector<int>> split_into_rows(const std::vector<int>& widths, int available) {
    int total = 0;
    for (int w : widths)
        total += w;
    // Five tabs of 100 in a width of 300 give ceil(500 / 300) = 2 rows and a target of 250.
    // `available` must be above 0, which tab_rows::arrange checks.
    const int row_count = std::max(1, static_cast<int>(std::ceil(double(total) / available)));
    const int target = total / row_count;
    std::vector<std::vector<int>> rows(1);
    int used = 0;
    for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
        const int with = used + widths[static_cast<std::size_t>(i)];
        const bool fits = with <= available;
        // A tab joins the row while it brings the sum at least as near to the target: in that
        // example the third takes it from 200 to 300, both 50 away, and stays. The fourth would
        // make 400 and opens the second row.
        const bool closer = std::abs(with - target) <= std::abs(used - target);
        // An empty row takes any tab, so one wider than the whole width still gets a place.
        if (!rows.back().empty() && (!fits || !closer)) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(i);
        used += widths[static_cast<std::size_t>(i)];
    }
    return rows;
}

QSize icon_size() {
    return {10, 10};
}

} // namespace

// Only the reference may be stored here: multi_row_tabs creates the rows before its page stack, so
// it cannot answer for its tabs yet.
tab_rows::tab_rows(multi_row_tabs& tabs) : QWidget(&tabs), tabs_(tabs) {
    setAttribute(Qt::WA_Hover);
    // Without tracking, moves would arrive only while a button is held, and hovered_ would not
    // follow the mouse.
    setMouseTracking(true);
}

QSize tab_rows::natural_size(int index) const {
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.text = tabs_.tabText(index);
    const int h_space = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int v_space = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    // An icon takes 10 + 4 = 14 pixels. paintEvent uses the same icon_size, so the measured width
    // holds for what is drawn.
    const int icon_space = tabs_.tabIcon(index).isNull() ? 0 : icon_size().width() + 4;
    const QSize content(fontMetrics().horizontalAdvance(option.text) + h_space + icon_space,
                        fontMetrics().height() + v_space);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, content, this);
}

int tab_rows::arrange(int width) {
    const int n = tabs_.count();
    rects_.assign(static_cast<std::size_t>(n), QRect());
    if (n == 0 || width <= 0)
        return 0;
    std::vector<int> widths;
    int height = 0;
    for (int i = 0; i < n; ++i) {
        const QSize size = natural_size(i);
        widths.push_back(size.width());
        height = std::max(height, size.height());
    }
    auto rows = split_into_rows(widths, width);

    // The row of the current tab comes last, next to the page.
    const int current = tabs_.currentIndex();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (std::find(rows[r].begin(), rows[r].end(), current) != rows[r].end()) {
            // The order stays cyclic: with rows A, B, C and the current tab in B, the result is C,
            // A, B. Without a current tab (-1) nothing moves.
            std::rotate(rows.begin(), rows.begin() + static_cast<long>(r) + 1, rows.end());
            break;
        }
    }

    // Several rows each fill the width, as multi-line tabs do.
    const bool justify = rows.size() > 1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        int used = 0;
        for (int i : rows[r])
            used += widths[static_cast<std::size_t>(i)];
        const int spare = justify ? std::max(0, width - used) : 0;
        int x = 0;
        const int count = static_cast<int>(rows[r].size());
        for (int k = 0; k < count; ++k) {
            const int i = rows[r][static_cast<std::size_t>(k)];
            // Differences of rounded-down shares add up to exactly `spare`: 10 pixels over 3 tabs
            // give 3, 3 and 4, so the row ends at the right edge without a gap.
            const int extra = spare * (k + 1) / count - spare * k / count;
            const int w = widths[static_cast<std::size_t>(i)] + extra;
            rects_[static_cast<std::size_t>(i)] = QRect(x, static_cast<int>(r) * height, w, height);
            x += w;
        }
    }
    return static_cast<int>(rows.size()) * height;
}

QRect tab_rows::tab_rect(int index) const {
    if (index < 0 || index >= static_cast<int>(rects_.size()))
        return {};
    return rects_[static_cast<std::size_t>(index)];
}

int tab_rows::tab_at(QPoint point) const {
    for (std::size_t i = 0; i < rects_.size(); ++i)
        if (rects_[i].contains(point))
            return static_cast<int>(i);
    return -1;
}

bool tab_rows::shows_focus() const {
    const QWidget* focused = QApplication::focusWidget();
    return focused && tabs_.isAncestorOf(focused);
}

void tab_rows::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    const int current = tabs_.currentIndex();
    const auto draw = [&](int i) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        option.text = tabs_.tabText(i);
        option.icon = tabs_.tabIcon(i);
        option.iconSize = icon_size();
        option.rect = rects_[static_cast<std::size_t>(i)];
        // initFrom takes these states from the whole widget; they are set again below only for the
        // tab they belong to.
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (i == current)
            option.state |= QStyle::State_Selected;
        if (i == current && shows_focus())
            option.state |= QStyle::State_HasFocus;
        if (i == hovered_)
            option.state |= QStyle::State_MouseOver;
        const bool first = option.rect.left() == 0;
        const bool last = option.rect.right() >= width() - 1;
        option.position = first && last ? QStyleOptionTab::OnlyOneTab
                          : first       ? QStyleOptionTab::Beginning
                          : last        ? QStyleOptionTab::End
                                        : QStyleOptionTab::Middle;
        painter.drawControl(QStyle::CE_TabBarTab, option);
    };
    for (int i = 0; i < static_cast<int>(rects_.size()); ++i)
        if (i != current)
            draw(i);
    // Drawn last so that it lies over its neighbours where the style lets it overlap them.
    if (current >= 0 && current < static_cast<int>(rects_.size()))
        draw(current);
}

void tab_rows::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int index = tab_at(event->position().toPoint());
    if (index >= 0)
        tabs_.setCurrentIndex(index);
}

void tab_rows::mouseMoveEvent(QMouseEvent* event) {
    const int index = tab_at(event->position().toPoint());
    if (index != hovered_) {
        hovered_ = index;
        update();
    }
}

void tab_rows::leaveEvent(QEvent*) {
    hovered_ = -1;
    update();
}

multi_row_tabs::multi_row_tabs(QWidget* parent)
    : QWidget(parent), rows_(new tab_rows(*this)), pages_(new QStackedWidget(this)) {
    setFocusPolicy(Qt::NoFocus);
    rows_->setFocusPolicy(Qt::NoFocus);
    // Created before the page stack, the rows would otherwise lie beneath it.
    rows_->raise();
    connect(qApp, &QApplication::focusChanged, rows_, [this] { rows_->update(); });
}

int multi_row_tabs::addTab(QWidget* page, const QString& caption) {
    // Both vectors grow before the layout, as count() is the size of captions_ and arrange reads
    // an icon for each tab. The first page becomes current in the stack without a currentChanged
    // from here.
    captions_.push_back(caption);
    icons_.emplace_back();
    const int index = pages_->addWidget(page);
    arrange();
    return index;
}

void multi_row_tabs::setTabIcon(int index, const QIcon& icon) {
    // The same icon again (the marks are all set at each change) changes nothing.
    if (index < 0 || index >= count() ||
        icons_[static_cast<std::size_t>(index)].cacheKey() == icon.cacheKey())
        return;
    icons_[static_cast<std::size_t>(index)] = icon;
    // An icon changes the tab's width, which can make the rows break elsewhere.
    arrange();
    rows_->update();
}

QIcon multi_row_tabs::tabIcon(int index) const {
    if (index < 0 || index >= count())
        return {};
    return icons_[static_cast<std::size_t>(index)];
}

QString multi_row_tabs::tabText(int index) const {
    if (index < 0 || index >= count())
        return {};
    return captions_[static_cast<std::size_t>(index)];
}

QWidget* multi_row_tabs::widget(int index) const {
    return pages_->widget(index);
}

int multi_row_tabs::indexOf(QWidget* page) const {
    return pages_->indexOf(page);
}

int multi_row_tabs::currentIndex() const {
    return pages_->currentIndex();
}

QWidget* multi_row_tabs::currentWidget() const {
    return pages_->currentWidget();
}

void multi_row_tabs::setCurrentIndex(int index) {
    if (index < 0 || index >= count() || index == currentIndex())
        return;
    // The stack switches first because arrange reads the current index from it to choose the last
    // row; listeners of the signal then find the new layout.
    pages_->setCurrentIndex(index);
    arrange();
    emit currentChanged(index);
}

void multi_row_tabs::setCurrentWidget(QWidget* page) {
    setCurrentIndex(indexOf(page));
}

QSize multi_row_tabs::sizeHint() const {
    return {400, 300};
}

QSize multi_row_tabs::minimumSizeHint() const {
    return {100, 100};
}

QRect multi_row_tabs::pane_rect() const {
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    const int top = rows_->height() - overlap;
    return QRect(0, top, width(), height() - top);
}

void multi_row_tabs::arrange() {
    const int rows_height = rows_->arrange(width());
    // The rows' geometry must be set before pane_rect is called, which derives the frame's top
    // from their height: 44 pixels of rows and an overlap of 2 put it at 42.
    rows_->setGeometry(0, 0, width(), rows_height);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    pages_->setGeometry(pane_rect().adjusted(frame, frame, -frame, -frame));
    rows_->update();
    update();
}

void multi_row_tabs::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.rect = pane_rect();
    option.shape = QTabBar::RoundedNorth;
    option.tabBarSize = QSize(width(), rows_->height());
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
}

void multi_row_tabs::resizeEvent(QResizeEvent*) {
    arrange();
}

void multi_row_tabs::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        arrange();
    QWidget::changeEvent(event);
}

} // namespace korvana
