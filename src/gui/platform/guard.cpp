/*
 * Runs a handler and turns whatever it throws into an error box, so that an exception stops here.
 * Clicks are wired to the same path.
 */
#include "platform/guard.h"

#include "platform/platform.h"
#include "store/error.h"

#include <QAbstractButton>

#include <new>

namespace korvana {

void run_guarded(platform& ui, QWidget* parent, const std::function<void()>& handler) {
    // The specific types come before std::exception, which would otherwise catch bad_alloc first.
    try {
        handler();
    } catch (const std::bad_alloc&) {
        ui.error_box(parent, error_box_text("Nicht genügend Arbeitsspeicher"));
    } catch (const error& e) {
        ui.error_box(parent, error_box_text(e.what()));
    } catch (const std::exception& e) {
        ui.error_box(parent, error_box_text(unexpected_error_text(e.what())));
    } catch (...) {
        ui.error_box(parent, error_box_text("Unbekannter Fehler"));
    }
}

void connect_click(QAbstractButton* button, platform& ui, QWidget* parent,
                   std::function<void()> handler) {
    // With `parent` as context the connection ends with it; `ui` is held by reference and must
    // outlive it.
    QObject::connect(
        button, &QAbstractButton::clicked, parent,
        [&ui, parent, handler = std::move(handler)] { run_guarded(ui, parent, handler); });
}

} // namespace korvana
