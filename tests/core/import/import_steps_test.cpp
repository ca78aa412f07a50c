#include "import/import_steps.h"
#include "shop_file_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvana::test {
namespace {

using test::put_file;
using test::temp_folder;

TEST(import_steps, are_the_ten_files_then_the_pictures_in_order) {
    const char* const files[] = {"welcome.js",     "products.js",  "categories.js",
                                 "edit.js",        "agb.html",     "firma.html",
                                 "impressum.html", "kontakt.html", "versandkosten.html",
                                 "widerruf.html",  "img/"};
    const auto& steps = import_steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].file, files[i]);
        EXPECT_EQ(steps[i].progress, std::min(100, 10 * static_cast<int>(i + 1)));
    }
    EXPECT_EQ(steps[10].caption, "Produktbilder");
    EXPECT_EQ(steps[10].kind, import_kind::pictures);
    EXPECT_EQ(steps[1].header, "prod=new Array(");
    EXPECT_EQ(steps[2].header, "cat=new Array(");
    EXPECT_EQ(steps[3].working_copy, "");
    EXPECT_EQ(steps[5].working_copy, "wir.dat");
    EXPECT_EQ(steps[8].working_copy, "versand.dat");
}

TEST(import_folders, source_root_and_shop_root_are_the_parents) {
    const struct {
        std::string chosen, source, source_root;
    } cases[] = {
        {"/srv/alt/data", "/srv/alt/data/", "/srv/alt/"},
        {"/srv/alt/data/", "/srv/alt/data/", "/srv/alt/"},
        {"/srv/alt/shopdaten", "/srv/alt/shopdaten/", "/srv/alt/"},
        {"/", "/", "/"},
#ifdef _WIN32
        // The final separator is the one the chosen folder uses.
        {"C:/alt/data", "C:/alt/data/", "C:/alt/"},
        {"C:\\alt\\data", "C:\\alt\\data\\", "C:\\alt\\"},
#endif
    };
    for (const auto& c : cases) {
        const auto folders = make_import_folders(c.chosen, "/srv/neu/data/", "/opt/korvana/");
        EXPECT_EQ(folders.source_folder, c.source);
        EXPECT_EQ(folders.source_root, c.source_root);
        EXPECT_EQ(folders.shop_root, "/srv/neu/");
        EXPECT_EQ(folders.program_dir, "/opt/korvana/");
    }
}

TEST(import_folders, need_a_data_folder) {
    EXPECT_FALSE(can_import_into(""));
    EXPECT_TRUE(can_import_into("/srv/neu/data/"));
    EXPECT_EQ(no_data_folder_warning, "Sie haben kein Korvana-Data-Verzeichnis angegeben!");
}

TEST(missing_sources, are_every_missing_file_in_table_order_but_not_the_pictures) {
    temp_folder temp;
    const std::string data = make_folder(temp, "alt/data"), root = temp.path() + "alt/";
    for (const auto& step : import_steps())
        if (step.kind != import_kind::pictures)
            put_file((step.kind == import_kind::page ? root : data) + std::string(step.file), "x");
    const auto folders = make_import_folders(temp.path() + "alt/data", "/neu/data/", "/p/");
    EXPECT_EQ(missing_sources(folders), std::vector<std::string>{});

    std::filesystem::remove(native_path(root + "kontakt.html"));
    std::filesystem::remove(native_path(data + "products.js"));
    std::filesystem::create_directory(native_path(data + "products.js"));
    EXPECT_EQ(missing_sources(folders),
              (std::vector<std::string>{data + "products.js", root + "kontakt.html"}));
}

TEST(missing_sources, are_named_one_per_line_between_the_warning_lines) {
    EXPECT_EQ(missing_sources_warning({"/alt/kontakt.html"}),
              "Das gewählte Verzeichnis ist nicht korrekt!\r\r"
              "Es fehlt:\r/alt/kontakt.html\r\r"
              "Beispiel für einen korrekten Verzeichnis-Pfad:\r'C:\\korvana_online\\data\\'");
    EXPECT_EQ(missing_sources_warning({"/alt/data/edit.js", "/alt/agb.html"}),
              "Das gewählte Verzeichnis ist nicht korrekt!\r\r"
              "Es fehlen:\r/alt/data/edit.js\r/alt/agb.html\r\r"
              "Beispiel für einen korrekten Verzeichnis-Pfad:\r'C:\\korvana_online\\data\\'");
}

} // namespace
} // namespace korvana::test
