// The Categories tab of the main window: opening the category dialog, delete,
// move and save.
#include "app/main_form.h"

namespace korvana {

void Tmain_form::button_categories_editClick() {}
void Tmain_form::button_categories_newClick() {}
void Tmain_form::button_categories_deleteClick() {}
void Tmain_form::button_categories_downClick() {}
void Tmain_form::button_categories_upClick() {}
void Tmain_form::button_categories_saveClick() {}

} // namespace korvana
