#include "app/windows.h"

#include "app/main_form.h"

namespace korvana {

// TODO(wiring): create the three windows here once they exist:
//   main_form.product_form = new Tproduct_form(ui, &main_form);
//   main_form.categorie_form = new Tcategorie_form(ui, &main_form);
//   main_form.readin_window = new Treadin_window(ui, &main_form);
void create_secondary_windows(platform& ui, Tmain_form& main_form) {
    (void)ui;
    (void)main_form;
}

} // namespace korvana
