#include "app/windows.h"

#include "app/main_form.h"

namespace korvana {

// WIRING POINT: the three windows are created here, in this order, once they
// are part of the program:
//   main_form.product_form = new Tproduct_form(ui, &main_form);
//   main_form.categorie_form = new Tcategorie_form(ui, &main_form);
//   main_form.readin_window = new Treadin_window(ui, &main_form);
// Until then the program runs without them.
void create_secondary_windows(platform& ui, Tmain_form& main_form) {
    (void)ui;
    (void)main_form;
}

} // namespace korvana
