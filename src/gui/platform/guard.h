#pragma once
// The one guard every handler runs through: an error ends the handler and is
// shown in the error box; nothing escapes into Qt.

#include <functional>

class QAbstractButton;
class QWidget;

namespace korvana {

class platform;

void run_guarded(platform& ui, QWidget* parent, const std::function<void()>& handler);

// Runs `handler` through the guard on every click of `button`.
void connect_click(QAbstractButton* button, platform& ui, QWidget* parent,
                   std::function<void()> handler);

} // namespace korvana
