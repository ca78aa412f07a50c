// The Products tab of the main window: opening the product dialog, delete,
// move and save.
#include "app/main_form.h"

namespace korvana {

void Tmain_form::button_products_editClick() {}
void Tmain_form::button_products_newClick() {}
void Tmain_form::button_products_saveClick() {}
void Tmain_form::button_products_deleteClick() {}
void Tmain_form::button_products_downClick() {}
void Tmain_form::button_products_upClick() {}

} // namespace korvana
