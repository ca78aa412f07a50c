#pragma once
// The program's secondary windows, created at start after the main window.

namespace korvana {

class platform;
class Tmain_form;

// Creates the product dialog, the category dialog and the file-selection
// window and the restore window, in this order, as children of the main window, and hands them to
// it.
void create_secondary_windows(platform& ui, Tmain_form& main_form);

} // namespace korvana
