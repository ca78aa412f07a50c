#include "secondary_windows.h"

#include "dialogs/categorie_form.h"
#include "dialogs/product_form.h"
#include "dialogs/readin_window.h"
#include "dialogs/restore_window.h"
#include "main_form.h"

namespace korvana {

// In the program's order: product dialog, category dialog, file-selection
// window, restore window; all live as long as the main window.
void create_secondary_windows(platform& ui, Tmain_form& main_form) {
    main_form.product_form = new Tproduct_form(ui, &main_form);
    main_form.categorie_form = new Tcategorie_form(ui, &main_form);
    main_form.readin_window = new Treadin_window(ui, &main_form);
    main_form.restore_window = new Trestore_window(ui, &main_form);
}

} // namespace korvana
