// The import button of the Options tab.
#include "app/main_form.h"

namespace korvana {

void Tmain_form::button_options_readinClick() {}

} // namespace korvana
