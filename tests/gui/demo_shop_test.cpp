// The demo shop of the repository is a shop the program writes: imported and
// then saved on every tab without a change, it comes back byte for byte; and
// a new user's first edit reaches its storefront.
#include "demo_shop_fixture.h"
#include "modal.h"

#include "dialogs/product_form.h"
#include "dialogs/readin_window.h"
#include "platform/widget_text.h"
#include "secondary_windows.h"
#include "shop_fixture.h"
#include "widgets/list_box_view.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <map>

namespace korvana::test {
namespace {

TEST_F(demo_shop_test, imports_and_saves_back_unchanged) {
    import_demo_shop();
    for (QPushButton* save :
         {form->button_welcome, form->button_agb, form->button_impressum, form->button_kontakt,
          form->button_versand, form->button_widerruf, form->button_wir,
          form->button_categories_save, form->button_products_save})
        save->click();
    EXPECT_TRUE(ui.errors().empty());
    EXPECT_FALSE(form->unsaved.any());

    const auto expected = files_below(original);
    const auto saved = files_below(copy.path());
    for (const auto& [name, bytes] : expected) {
        const auto found = saved.find(name);
        ASSERT_NE(found, saved.end()) << name;
        EXPECT_TRUE(found->second == bytes) << name << " differs";
    }
    EXPECT_EQ(saved.size(), expected.size());
}

TEST_F(demo_shop_test, a_changed_price_reaches_the_storefront) {
    import_demo_shop();
    const std::string picture = demo_data() + "img/101.jpg";
    const std::string picture_before = read_bytes(picture);

    click_tab(form->page_products);
    form->listbox_products->select(0);
    Tproduct_form& dialog = *form->product_form;
    const next_modal modal([&](QWidget&) {
        set_field_text(*dialog.edit_price, "13,50 \x80");
        dialog.button_edit->click();
    });
    form->button_products_edit->click();
    form->button_products_save->click();
    EXPECT_TRUE(ui.errors().empty());
    EXPECT_TRUE(ui.warnings().empty());

    const std::string products = read_bytes(demo_data() + "products.js");
    EXPECT_NE(products.find("|1|\xD8 6 cm, H\xF6he 10 cm|13,50 \x80|19 %'"), std::string::npos);
    EXPECT_EQ(read_bytes(picture), picture_before); // the stored picture, written back
}

} // namespace
} // namespace korvana::test
