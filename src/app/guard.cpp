/*
 * Runs a handler and turns whatever it throws into an error box on the given parent, so nothing
 * escapes to the caller. std::bad_alloc derives from std::exception and must be caught first to
 * get its own text.
 */
#include "app/guard.h"

#include "app/platform.h"
#include "store/error.h"

#include <new>

namespace korvana {

void run_guarded(platform& ui, QWidget* parent, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        ui.error_box(parent, error_box_text("Nicht genügend Arbeitsspeicher"));
    } catch (const std::exception& e) {
        ui.error_box(parent, error_box_text(e.what()));
    } catch (...) {
        ui.error_box(parent, error_box_text("Unbekannter Fehler"));
    }
}

} // namespace korvana
