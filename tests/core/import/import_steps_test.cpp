/*
 * Checks the step table of the shop import and the functions that turn a chosen folder into the
 * paths the import reads from. The table drives most tests: put_every_source walks it to lay out a
 * complete source shop, script files in the data folder and pages one level above, and the tests
 * then remove files or choose other folders. The folder tests either compare plain strings or
 * build real folders under a temp_folder. What is reported missing and what is reported present
 * are checked separately, since pages count in the second but not in the first.
 */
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
    // The table and the expected names are compared by index, so a step added to the table needs
    // its name at the same place in the list above.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].file, files[i]);
        // Step 0 stands at 10 and step 9 at 100. Step 10, the pictures, would give 110 and is
        // capped at 100.
        EXPECT_EQ(steps[i].progress, std::min(100, 10 * static_cast<int>(i + 1)));
    }
    EXPECT_EQ(steps[10].caption, "Produktbilder");
    EXPECT_EQ(steps[10].kind, import_kind::pictures);
    EXPECT_EQ(steps[1].header, "prod=new Array(");
    EXPECT_EQ(steps[2].header, "cat=new Array(");
    // Index 3 is edit.js, which has no working copy. Indexes 5 and 8 are firma.html and
    // versandkosten.html, whose working copies do not carry the name of the page.
    EXPECT_EQ(steps[3].working_copy, "");
    EXPECT_EQ(steps[5].working_copy, "wir.dat");
    EXPECT_EQ(steps[8].working_copy, "versand.dat");
}

TEST(import_folders, source_root_and_shop_root_are_the_parents) {
    // A chosen folder gives the same result with and without its final separator. The file system
    // root has no parent and stands as its own source root.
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

// Every source file of the table under alt/data/ and alt/.
void put_every_source(const std::string& data, const std::string& root) {
    // Pages go to the root and all other files to the data folder. Both arguments are put directly
    // before the file name, so they must end with a separator. The picture step names a folder,
    // not a file, and is skipped.
    for (const auto& step : import_steps())
        if (step.kind != import_kind::pictures)
            put_file((step.kind == import_kind::page ? root : data) + std::string(step.file), "x");
}

TEST(missing_sources, are_the_missing_script_files_while_missing_pages_are_left_out) {
    temp_folder temp;
    const std::string data = make_folder(temp, "alt/data"), root = temp.path() + "alt/";
    put_every_source(data, root);
    const auto folders = make_import_folders(temp.path() + "alt/data", "/neu/data/", "/p/");
    EXPECT_EQ(missing_sources(folders), std::vector<std::string>{});
    import_selection all{};
    all.fill(true);
    // The entry for the pictures is true as well, although put_every_source lays out no img/
    // folder.
    EXPECT_EQ(present_sources(folders), all);

    std::filesystem::remove(native_path(root + "kontakt.html"));
    std::filesystem::remove(native_path(root + "widerruf.html"));
    std::filesystem::remove(native_path(data + "products.js"));
    // A folder with the name of the script file must not pass for the file, so products.js still
    // counts as missing.
    std::filesystem::create_directory(native_path(data + "products.js"));
    std::filesystem::remove(native_path(data + "edit.js"));
    // The two missing pages are not named. The script files come in table order, products.js
    // before edit.js.
    EXPECT_EQ(missing_sources(folders),
              (std::vector<std::string>{data + "products.js", data + "edit.js"}));
    // The steps of the table: products and edit.js, kontakt and widerruf gone.
    const import_selection present{true, false, true, false, true, true,
                                   true, false, true, false, true};
    EXPECT_EQ(present_sources(folders), present);
}

// The shop's own folder, chosen in place of its data folder, means that one;
// any other folder is taken as chosen, and its missing files named.
TEST(find_import_folders, takes_a_shops_own_folder_as_its_data_folder) {
    temp_folder temp;
    const std::string data = make_folder(temp, "shop/data"), root = temp.path() + "shop/";
    put_every_source(data, root);
    make_folder(temp, "leer/data");
    make_folder(temp, "shop/data/data"); // a stray folder inside a whole data folder
    const struct {
        std::string chosen, source;
    } cases[] = {
        {"shop/data", "shop/data/"},
        {"shop", "shop/data/"},
        {"shop/", "shop/data/"},
        {"leer", "leer/data/"}, // its data folder holds nothing: that one is named
        {"shop/data/data", "shop/data/data/"},
        {"nirgends", "nirgends/"},
    };
    // As the chooser gives them, in the system's separators.
    const auto in_temp = [&](const std::string& name) {
        return with_native_separators(temp.path() + name);
    };
    // "shop" holds the pages but no script files, so its data folder is taken. "shop/data" is
    // complete and is kept despite the data folder inside it. "shop/data/data" is empty but has no
    // data folder of its own, so it stays as chosen; the search does not go upwards.
    for (const auto& c : cases) {
        const auto folders = find_import_folders(in_temp(c.chosen), "/neu/data/", "/p/");
        EXPECT_EQ(folders.source_folder, in_temp(c.source)) << c.chosen;
        EXPECT_EQ(folders.source_root, parent_folder(in_temp(c.source))) << c.chosen;
        EXPECT_EQ(folders.data_dir, "/neu/data/");
    }
    // welcome.js is the first step of the table, so it leads the list when the data folder is
    // empty.
    EXPECT_EQ(missing_sources(find_import_folders(in_temp("leer"), "/n/data/", "/p/")).front(),
              in_temp("leer/data/welcome.js"));
}

TEST(missing_sources, are_named_one_per_line_between_the_warning_lines) {
    const std::string first = "Das gewählte Verzeichnis ist nicht korrekt!\r\r"
                              "Bitte wählen Sie den Ordner »data« des Shops.\r\r";
    const std::string example =
        "\r\rBeispiel für einen korrekten Verzeichnis-Pfad:\r'C:\\korvana_online\\data\\'";
    EXPECT_EQ(missing_sources_warning({"/alt/data/welcome.js"}),
              first + "Es fehlt:\r/alt/data/welcome.js" + example);
    // Two files change "Es fehlt" to "Es fehlen". They are named in the order given, here not the
    // order of the table, and each line ends with a bare carriage return.
    EXPECT_EQ(missing_sources_warning({"/alt/data/edit.js", "/alt/data/products.js"}),
              first + "Es fehlen:\r/alt/data/edit.js\r/alt/data/products.js" + example);
}

} // namespace
} // namespace korvana::test
