// The Texts tab of the main window: saving the welcome text and the six pages.
#include "app/main_form.h"

namespace korvana {

void Tmain_form::button_welcomeClick() {}
void Tmain_form::button_agbClick() {}
void Tmain_form::button_impressumClick() {}
void Tmain_form::button_kontaktClick() {}
void Tmain_form::button_versandClick() {}
void Tmain_form::button_widerrufClick() {}
void Tmain_form::button_wirClick() {}

} // namespace korvana
