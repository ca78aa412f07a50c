// The Start tab's button that shows the shop in the browser.

#include "main_form_fixture.h"

#include "store/codec.h"

#include <QLabel>
#include <QPushButton>

namespace korvana::test {
namespace {

class start_tab : public main_form_test {
protected:
    void click_shop_button() { QTest::mouseClick(form->button_start_shop, Qt::LeftButton); }
};

TEST_F(start_tab, opens_the_start_page_of_the_shop_root) {
    write_bytes(shop.file("index.html"), "<html></html>");
    write_config(data_folder(), "100", "100");
    start();
    EXPECT_EQ(form->button_start_shop->text(), "Shop im Browser ansehen");
    EXPECT_TRUE(form->button_start_shop->isVisible());
    EXPECT_EQ(form->label_start_version->text(), "Version " KORVANA_VERSION);
    EXPECT_TRUE(form->label_start_version->isVisible());
    click_shop_button();
    EXPECT_EQ(ui.opened_documents, std::vector<std::string>{shop.file("index.html")});
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(start_tab, says_so_when_the_system_cannot_open_the_start_page) {
    write_bytes(shop.file("index.html"), "<html></html>");
    write_config(data_folder(), "100", "100");
    start();
    ui.documents_open = false;
    click_shop_button();
    // The literal is split after \xB6 because the next letters, "ff", are hex digits and would
    // otherwise be read as part of the escape.
    EXPECT_EQ(ui.warnings(), std::vector<std::string>{"Die Startseite konnte nicht ge\xC3\xB6"
                                                      "ffnet werden:\r" +
                                                      shop.file("index.html")});
}

TEST_F(start_tab, without_a_start_page_or_a_data_folder_warns_and_opens_nothing) {
    write_config(data_folder(), "100", "100");
    start();
    click_shop_button();
    EXPECT_EQ(ui.warnings(), std::vector<std::string>{"Die Startseite des Shops wurde nicht "
                                                      "gefunden:\r" +
                                                      shop.file("index.html")});

    // Boxes pile up across starts, so the first warning is dropped before the second run with an
    // empty data folder.
    ui.clear_boxes();
    write_config("", "100", "100");
    start();
    click_shop_button();
    EXPECT_EQ(ui.warnings(),
              std::vector<std::string>{"Sie haben kein Korvana-Data-Verzeichnis angegeben!"});
    // Documents were never cleared, so this covers both clicks.
    EXPECT_TRUE(ui.opened_documents.empty());
}

} // namespace
} // namespace korvana::test
