#pragma once
// The keyboard focus goes back to where it was when a modal window (a message
// box, a chooser, a dialog) opened, once that window closes: to the widget
// that had it, in the window that asked. Without this, a system without a
// window manager, and some with one, leave no window active afterwards.

namespace korvana {

// Watches every modal window of the application from now on; calling it
// again changes nothing. Needs the application object.
void return_focus_after_modal_windows();

} // namespace korvana
