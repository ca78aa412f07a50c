/*
 * Runs the import of an old shop into a configured one, on real files in a temporary folder. An
 * import has two phases: reading collects everything to be written into a plan and tests the
 * targets, then writing puts the files in place and reports progress. Most failure tests therefore
 * damage one file and expect the whole folder tree unchanged and no progress. The others compare
 * shop files and working copies with the source, whose lines come out ended by CR LF, while
 * pictures stay byte for byte. Some tests call the two phases separately to look at the plan in
 * between.
 */
#include "import/import_plan.h"
#include "message_helpers.h"
#include "shop/script_files.h"
#include "shop/text_pages.h"
#include "shop_file_fixtures.h"
#include "shop_fixture.h"
#include "store/codec.h"
#include "store/error.h"
#include "store/files.h"
#include "store/save_batch.h"

#include "small_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace korvana::test {
namespace {

namespace fs = std::filesystem;
using test::put_file;
using test::shop_content;
using test::snapshot;
using test::temp_folder;
using test::write_shop;

// The selection is a fixed array with one flag per step, in the order of the step table; filling
// it here keeps the constant right if steps are added.
const import_selection all_steps = [] {
    import_selection chosen;
    chosen.fill(true);
    return chosen;
}();
constexpr import_selection no_steps{};
// The same row is expected whichever steps are chosen, even none, so a progress bar always reaches
// its end. The last two steps both report 100.
const std::vector<int> every_position{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100};

// An old shop under alt/, the configured shop under neu/ with old working
// copies in the program folder.
class import_test : public ::testing::Test {
protected:
    void SetUp() override {
        write_shop(source, make_folder(temp, "scratch"), shop);
        // The old copies hold text that the source does not have, so a test can tell a file that
        // was rewritten from one that was left alone.
        for (const auto& page : text_page_table)
            put_file(program + std::string(page.working_copy), "alt\r\n");
        put_file(program + "categories.dat", "9|alt\r\n");
        put_file(program + "products.dat", "9|alt|||||\r\n");
    }

    // Gives back the lines of the welcome text, or nothing if that step was not chosen. Positions
    // are added to those of earlier runs and not cleared, so a test that compares them should run
    // the import once.
    std::optional<std::vector<std::string>> run(const import_selection& chosen,
                                                const std::string& chosen_folder) {
        return import_shop_files(make_import_folders(chosen_folder, data, program), chosen,
                                 [this](int position) { positions.push_back(position); });
    }

    // Call it after the fault has been planted, since the snapshot taken here is the state that
    // must survive, and before any other run, since positions must still be empty. The message has
    // to name the file at fault; an exception of another type is not caught and fails the test.
    void expect_import_fails(const std::string& file, error_kind kind) {
        const auto before = snapshot(temp.path());
        try {
            run(all_steps, source);
            ADD_FAILURE() << "imported";
        } catch (const error& e) {
            EXPECT_EQ(e.kind(), kind) << e.what();
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
        EXPECT_EQ(snapshot(temp.path()), before);
        EXPECT_TRUE(positions.empty());
    }

    // Must stay the first member: the folders below are created inside it while the fixture is
    // being built, and members are destroyed in reverse order. The folder paths end with a slash,
    // so file names can be added directly.
    temp_folder temp;
    shop_content shop;
    const std::string source = make_folder(temp, "alt/data"), source_root = temp.path() + "alt/";
    const std::string data = make_folder(temp, "neu/data"), root = temp.path() + "neu/";
    const std::string program = make_folder(temp, "program");
    std::vector<int> positions;
};

TEST_F(import_test, takes_over_every_file) {
    const auto welcome = run(all_steps, source);
    EXPECT_EQ(positions, every_position);
    // Apostrophe and backslash are plain characters here: what is returned and what goes into
    // welcome.dat is the text itself, not its spelling in the script.
    const std::string welcome_text = "Willkommen bei J\xF6rg's Kerzen \\ Seifen";
    EXPECT_EQ(welcome, std::vector<std::string>{welcome_text});

    for (const auto& step : import_steps()) {
        // This step stands for a whole folder, not for one file that could be compared by name.
        if (step.kind == import_kind::pictures)
            continue;
        const std::string file(step.file);
        // Pages lie in the shop's root beside data/, the scripts inside data/, in the old shop as
        // in the new one.
        const bool page = step.kind == import_kind::page;
        const std::string copy = read_file((page ? root : data) + file);
        const std::string original = read_file((page ? source_root : source) + file);
        // Splitting and joining brings the original to CR LF line ends, which is the one change
        // the import may make to it.
        EXPECT_EQ(copy, join_lines(split_lines(original))) << file;
    }
    EXPECT_EQ(read_file(data + "edit.js"), "// edit\r\nvar edit=1;\r\n");
    EXPECT_EQ(read_file(program + "welcome.dat"), welcome_text + "\r\n");
    EXPECT_EQ(read_file(program + "categories.dat"), join_lines(shop.categories));
    EXPECT_EQ(read_file(program + "products.dat"), join_lines(shop.products));
    // The memo has three lines, the middle one empty; it must survive the way through the page and
    // back.
    for (const char* page :
         {"agb.dat", "wir.dat", "impressum.dat", "kontakt.dat", "versand.dat", "widerruf.dat"})
        EXPECT_EQ(read_file(program + page), "<b>Text</b> f\xFCr\r\n\r\ndie Seite\r\n") << page;
}

TEST_F(import_test, with_every_box_cleared_writes_nothing) {
    const auto before = snapshot(temp.path());
    // No welcome text comes back, as its step was not chosen, but the full row of positions is
    // still reported.
    EXPECT_EQ(run(no_steps, source), std::nullopt);
    EXPECT_EQ(positions, every_position);
    EXPECT_EQ(snapshot(temp.path()), before);
}

TEST_F(import_test, writes_only_the_chosen_steps) {
    import_selection chosen{};
    // Each chosen step writes two files: the one in the shop and its working copy. For firma.html
    // the copy is wir.dat.
    chosen[2] = chosen[5] = true; // categories, firma.html
    EXPECT_EQ(run(chosen, source), std::nullopt);
    EXPECT_EQ(positions, every_position);
    EXPECT_EQ(read_file(program + "categories.dat"), join_lines(shop.categories));
    EXPECT_EQ(read_file(program + "wir.dat"), join_lines(shop.page_memo));
    EXPECT_EQ(read_file(program + "products.dat"), "9|alt|||||\r\n");
    EXPECT_EQ(read_file(program + "agb.dat"), "alt\r\n");
    // The new shop starts out empty, so a file found there can only come from a step that ran.
    EXPECT_FALSE(file_exists(data + "welcome.js"));
    EXPECT_TRUE(file_exists(root + "firma.html"));
    EXPECT_FALSE(file_exists(root + "agb.html"));
}

TEST_F(import_test, takes_over_an_empty_list_and_a_page_of_an_empty_memo) {
    shop.categories = {};
    shop.page_memo = {};
    // Writes the source again over what SetUp put there, now with no categories and an empty memo.
    write_shop(source, make_folder(temp, "scratch"), shop);
    run(all_steps, source);
    EXPECT_EQ(positions, every_position);
    // The old copy is replaced by an empty file; leaving it alone would keep the category marked
    // as old. The script remains a valid array without entries.
    EXPECT_EQ(read_file(program + "categories.dat"), "");
    EXPECT_EQ(read_file(program + "agb.dat"), "");
    EXPECT_EQ(read_file(data + "categories.js"), "cat=new Array(\r\n);\r\n");
}

TEST_F(import_test, of_a_malformed_script_writes_nothing) {
    // The array breaks off after a comma and is never closed. The other source files are good, yet
    // none of them may be written.
    put_file(source + "products.js", "prod=new Array(\r\n'K1|Kerze',\r\n");
    expect_import_fails(source + "products.js", error_kind::format);
}

TEST_F(import_test, of_a_page_of_the_wrong_shape_writes_nothing) {
    put_file(source_root + "widerruf.html", "<html><BODY>Text</BODY></html>\r\n");
    expect_import_fails(source_root + "widerruf.html", error_kind::format);
}

TEST_F(import_test, of_an_unreadable_page_writes_nothing) {
    fs::remove(native_path(source_root + "kontakt.html"));
    // A folder takes the page's name, so the name exists but cannot be read as a file.
    fs::create_directory(native_path(source_root + "kontakt.html"));
    expect_import_fails(source_root + "kontakt.html", error_kind::file_open);
}

TEST_F(import_test, onto_a_read_only_working_copy_writes_nothing) {
    fs::permissions(native_path(program + "wir.dat"), fs::perms::all, fs::perm_options::remove);
    // Taking all rights away first and then giving back one leaves the file readable by its owner
    // and nothing else. The target is tested while reading, so the files before it are not written
    // either.
    fs::permissions(native_path(program + "wir.dat"), fs::perms::owner_read, fs::perm_options::add);
    expect_import_fails(program + "wir.dat", error_kind::file_create);
}

TEST_F(import_test, into_a_missing_shop_root_writes_nothing) {
    fs::remove_all(native_path(data));
    const std::string data_elsewhere = temp.path() + "fehlt/data/";
    const auto before = snapshot(temp.path());
    try {
        // The helper is not used because it imports into the fixture's data folder. The missing
        // folder is not created; the error names the first target, welcome.js.
        import_shop_files(make_import_folders(source, data_elsewhere, program), all_steps, {});
        ADD_FAILURE() << "imported";
    } catch (const error& e) {
        EXPECT_EQ(e.kind(), error_kind::file_create);
        EXPECT_EQ(first_line(e.what()), "Cannot create file " + data_elsewhere + "welcome.js");
    }
    EXPECT_EQ(snapshot(temp.path()), before);
}

TEST_F(import_test, from_the_data_folder_itself_rebuilds_the_working_copies) {
    write_shop(data, make_folder(temp, "scratch"), shop);
    // A bare LF, so that rewriting in place changes at least this file: it must come out ended by
    // CR LF.
    put_file(data + "edit.js", "var edit=2;\n");
    const auto before = snapshot(root);
    // Cuts off the final slash: a folder chosen without one must work as well. Source and target
    // are now the same files, so each must be read before it is replaced.
    run(all_steps, data.substr(0, data.size() - 1));
    EXPECT_EQ(positions, every_position);
    // Each file rewritten in place: the same lines, every one ended by CR LF.
    const auto after = snapshot(root);
    // The same number of files as before also means that no temporary file was left behind.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [path, bytes] : before)
        EXPECT_EQ(after.at(path), join_lines(split_lines(bytes))) << path;
    EXPECT_EQ(read_file(program + "products.dat"), join_lines(shop.products));
    EXPECT_EQ(read_file(program + "impressum.dat"), join_lines(shop.page_memo));
}

// The shop's data folder on a small disk, full once the import's files are
// staged; renaming the fourth file (products.dat) fails after welcome.js,
// welcome.dat and products.js were put in place: all three get their old
// bytes back.
TEST_F(import_test, that_fails_while_renaming_leaves_every_file_as_it_was) {
#ifdef __linux__
    // Mounting a file system over the folder hides what is in it, so its files are remembered here
    // and put back on the small disk.
    const auto old_data = snapshot(data);
    test::small_file_system disk(data);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root or CAP_SYS_ADMIN)";
    fs::create_directories(native_path(data + "img"));
    for (const auto& [path, bytes] : old_data)
        put_file(path, bytes);
    const std::string failing = program + "products.dat";
    set_publish_step_hook([&](const std::string& path) {
        if (path == data + "welcome.js") {
            // The write may well fail halfway, which is intended and not checked: what counts is
            // that no space is left, so that undoing cannot rely on writing new copies into the
            // data folder.
            std::string rest(64 * 1024, 'f'); // takes what is left
            std::ofstream(native_path(data + "fremd"), std::ios::binary)
                .write(rest.data(), rest.size());
        }
        if (path == failing) {
            // A folder that is not empty takes the file's name, so the renamed file cannot replace
            // it.
            fs::remove(native_path(path));
            fs::create_directories(native_path(path + "/x"));
        }
    });
    auto expected = snapshot(temp.path());
    // The hook itself removes this file, so the import cannot be expected to bring it back; fremd
    // is left out below for the same reason.
    expected.erase(failing);
    try {
        run(all_steps, source);
        ADD_FAILURE() << "imported";
    } catch (const error& e) {
        EXPECT_EQ(first_line(e.what()), "Cannot create file " + failing);
        // Lines in a message are separated by CR alone. The closing sentence tells the user that
        // the shop was left as it was.
        EXPECT_TRUE(std::string_view(e.what()).ends_with(
            "\rDer Shop wurde so belassen, wie er war; es wurde nichts gespeichert."))
            << e.what();
    }
    // The hook holds references to variables of this test and would be called in later tests,
    // after those are gone.
    set_publish_step_hook({});
    auto now = snapshot(temp.path());
    now.erase(data + "fremd");
    EXPECT_EQ(now, expected);
    // Files had already been put in place, but no progress may be reported for steps that were
    // undone.
    EXPECT_TRUE(positions.empty());
#else
    GTEST_SKIP() << no_small_file_system;
#endif
}

TEST(read_import, reads_everything_before_writing) {
    temp_folder temp;
    const std::string source = make_folder(temp, "alt/data"),
                      program = make_folder(temp, "program");
    write_shop(source, make_folder(temp, "scratch"), shop_content{});
    const auto folders = make_import_folders(source, make_folder(temp, "neu/data"), program);
    const auto before = snapshot(temp.path());
    const import_plan plan = read_import(folders, all_steps);
    EXPECT_EQ(snapshot(temp.path()), before);
    // The plan keeps the writes by step, at the same index as in the selection. A page has two,
    // first the page itself and then its working copy.
    EXPECT_EQ(plan.writes[3].size(), 1u); // edit.js: the copy only
    EXPECT_EQ(plan.writes[4].size(), 2u);
    EXPECT_EQ(plan.writes[4][1].path, program + "agb.dat");
}

// The product pictures: every plain picture name of the source's img/, byte
// for byte, into the data folder's img/; the replaced ones are backed up.
TEST_F(import_test, copies_the_product_pictures_byte_for_byte) {
    const std::string pictures = make_folder(temp, "alt/data/img");
    // The length is given because the text contains a zero byte, where a plain literal would end.
    // Zero, CR LF and 1A are bytes that reading or writing in text mode could change.
    const std::string bytes("\xFF\xD8\xFF\xE0\0\x10JFIF\r\n\x1A\xFF\xD9", 15);
    put_file(pictures + "K1.jpg", bytes);
    put_file(pictures + "S1.jpg", "neu");
    // None of these is a plain picture name: the ending is in capitals, different or not the last
    // one, the name before it is missing, or it is the Windows device name CON. The folder sub.jpg
    // has a fitting name but is no file.
    for (const char* other : {"K2.JPG", "notiz.txt", "CON.jpg", ".jpg", "K3.jpg.bak"})
        put_file(pictures + other, "x");
    make_folder(temp, "alt/data/img/sub.jpg");
    const std::string target = make_folder(temp, "neu/data/img");
    put_file(target + "S1.jpg", "alt");
    put_file(target + "Z9.jpg", "bleibt");

    const import_plan plan = read_import(make_import_folders(source, data, program), all_steps);
    EXPECT_EQ(plan.pictures.size(), 2u);
    write_import(plan, {program, root}, {});

    EXPECT_EQ(read_file(target + "K1.jpg"), bytes);
    EXPECT_EQ(read_file(target + "S1.jpg"), "neu");
    EXPECT_EQ(read_file(target + "Z9.jpg"), "bleibt");
    // The picture that the source lacks stays, and nothing but the two copies was added.
    EXPECT_EQ(files_in(target), (std::vector<std::string>{"K1.jpg", "S1.jpg", "Z9.jpg"}));
    // The set's folder name is not known beforehand, so it is taken from the listing. Within the
    // set the old picture keeps its path relative to the shop's root.
    const auto sets = folders_in(program + "Sicherungen/");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(read_file(program + "Sicherungen/" + sets[0] + "/data/img/S1.jpg"), "alt");
}

TEST_F(import_test, without_a_source_picture_folder_copies_no_picture) {
    const import_plan plan = read_import(make_import_folders(source, data, program), all_steps);
    // A missing source folder is no error; the import runs through and does not create the target
    // folder either.
    EXPECT_TRUE(plan.pictures.empty());
    run(all_steps, source);
    EXPECT_FALSE(folder_exists(data + "img"));
}

// The program never creates the picture folder, so pictures to copy into a
// data folder without one fail the read phase like any target.
TEST_F(import_test, of_pictures_into_a_data_folder_without_img_writes_nothing) {
    put_file(make_folder(temp, "alt/data/img") + "K1.jpg", "x");
    expect_import_fails(data + "img/K1.jpg", error_kind::file_create);
}

// A source saved as UTF-8 comes in as code-page text, characters beyond it
// as references; a code-page source stays as it is.
TEST_F(import_test, reads_a_utf8_source_as_utf8) {
    // Three characters beyond ASCII: F6 becomes the two bytes C3 B6 in UTF-8, and the euro sign,
    // 80 in the code page, becomes three. All must come back as the single bytes they were.
    shop.products =
        line_list(std::vector<std::string>{"V1|V\xF6lker|Gro\xDF|1|1 St.|12,95 \x80|19"});
    write_shop(source, make_folder(temp, "scratch"), shop);
    const std::string code_page = read_file(source + "products.js");
    put_file(source + "products.js", cp1252_to_utf8(code_page));

    const import_plan plan = read_import(make_import_folders(source, data, program), all_steps);
    // Only the file that was really converted is listed; the others were read as code-page text.
    EXPECT_EQ(plan.converted, std::vector<std::string>{source + "products.js"});
    write_import(plan, {program, root}, {});
    EXPECT_EQ(read_file(program + "products.dat"), join_lines(shop.products));
    EXPECT_EQ(read_file(data + "products.js"), join_lines(split_lines(code_page)));
    EXPECT_EQ(read_file(program + "categories.dat"), join_lines(shop.categories));
}

// Windows' Editor marks the UTF-8 it saves; the mark is no character of the
// file, with or without other multi-byte sequences.
TEST_F(import_test, reads_a_source_marked_as_utf8_as_utf8) {
    const std::string mark = "\xEF\xBB\xBF";
    // In the table's order; edit.js is plain ASCII.
    const std::vector<std::string> marked = {source + "welcome.js", source + "categories.js",
                                             source + "edit.js", source_root + "agb.html"};
    std::map<std::string, std::string> code_page;
    for (const std::string& path : marked) {
        code_page[path] = read_file(path);
        put_file(path, mark + cp1252_to_utf8(code_page[path]));
    }
    const import_plan plan = read_import(make_import_folders(source, data, program), all_steps);
    EXPECT_EQ(plan.converted, marked);
    write_import(plan, {program, root}, {});
    EXPECT_EQ(read_file(program + "welcome.dat"), "Willkommen bei J\xF6rg's Kerzen \\ Seifen\r\n");
    EXPECT_EQ(read_file(program + "categories.dat"), join_lines(shop.categories));
    EXPECT_EQ(read_file(program + "agb.dat"), join_lines(shop.page_memo));
    EXPECT_EQ(read_file(data + "categories.js"), join_lines(split_lines(code_page[marked[1]])));
    EXPECT_EQ(read_file(data + "edit.js"), "// edit\r\nvar edit=1;\r\n");
    EXPECT_EQ(read_file(root + "agb.html"), join_lines(split_lines(code_page[marked[3]])));
}

TEST_F(import_test, of_a_source_marked_as_utf8_that_is_not_writes_nothing) {
    // F6 cannot start a character in UTF-8. Without the mark the file would pass as code-page
    // text; with it the file claims to be UTF-8, and the import refuses it instead of guessing.
    put_file(source + "categories.js",
             "\xEF\xBB\xBF" + read_file(source + "categories.js") + "// J\xF6rg\r\n");
    expect_import_fails(source + "categories.js", error_kind::format);
}

TEST_F(import_test, sums_up_what_it_takes_over) {
    put_file(make_folder(temp, "alt/data/img") + "K1.jpg", "x");
    // The target folder must exist, or the picture would make reading fail before there is
    // anything to sum up.
    make_folder(temp, "neu/data/img");
    put_file(source_root + "agb.html", cp1252_to_utf8(read_file(source_root + "agb.html")));
    const import_plan plan = read_import(make_import_folders(source, data, program), all_steps);
    // The four records are two categories and two products, as the import of products alone below
    // shows. The list of converted files comes last, before the notice of the restart.
    EXPECT_EQ(import_summary(plan), "Der Import ist abgeschlossen. Übernommen wurden:\r"
                                    "\rDatensätze (Kategorien und Produkte): 4"
                                    "\rTexte: 7"
                                    "\rProduktbilder: 1"
                                    "\r\rAus UTF-8 in Windows-1252 umgewandelt:\r" +
                                        source_root + "agb.html" +
                                        "\r\rDas Programm wird jetzt neu gestartet.");
    import_selection chosen{};
    // agb.html is still UTF-8, but its step is not chosen, so the part about conversion is
    // missing. Counts of zero are still shown.
    chosen[1] = true; // products only
    EXPECT_EQ(import_summary(read_import(make_import_folders(source, data, program), chosen)),
              "Der Import ist abgeschlossen. Übernommen wurden:\r"
              "\rDatensätze (Kategorien und Produkte): 2"
              "\rTexte: 0"
              "\rProduktbilder: 0"
              "\r\rDas Programm wird jetzt neu gestartet.");
}

} // namespace
} // namespace korvana::test
