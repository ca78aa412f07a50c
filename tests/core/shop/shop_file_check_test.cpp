// The shop's files against the working copies and the remembered states: the
// files that hold other content, the first start without states, and the
// question before a file changed outside is replaced.

#include "shop/shop_file_check.h"
#include "store/files.h"
#include "store/shop_file_states.h"

#include "file_helpers.h"
#include "shop_fixture.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korvana::test {
namespace {

// The constructor leaves a shop and a program folder that agree, so a test makes just the one
// difference it is about. The folders are the fixture's own for each test, so neither files nor
// remembered states pass from one test to the next.
class shop_file_check_test : public ::testing::Test {
protected:
    temp_folder program;
    temp_folder shop;

    // The data folder has to exist before write_shop puts the scripts into it. The same call fills
    // the program folder, working copies and states alike, which is why an untouched file raises
    // no question in the first test.
    shop_file_check_test() {
        std::filesystem::create_directories(native_path(shop.file("data")));
        write_shop(data_dir(), program.path(), shop_content{});
    }
    std::string data_dir() const { return shop.file("data") + native_separator; }
    std::string data(const std::string& name) const { return data_dir() + name; }
    void forget_states() const {
        std::filesystem::remove(native_path(program.file(std::string(shop_file_states_name))));
    }
    // The names keep the order of the comparison, and the tests compare whole vectors, so order
    // counts. Calling this is more than a query: the comparison also remembers the files that
    // match, which changes what question answers afterwards.
    std::vector<std::string> differing() const {
        std::vector<std::string> names;
        for (const written_shop_file& file :
             compare_shop_with_working_copies(data_dir(), program.path()))
            names.push_back(file.name);
        return names;
    }
    std::optional<std::string> question(const std::string& path) const {
        return outside_change_question(data_dir(), program.path(), path);
    }
};

TEST_F(shop_file_check_test, the_nine_files_of_a_shop) {
    // The order is fixed here too: the welcome script, the six pages, then the two list scripts,
    // so that back() is the products script.
    const std::vector<written_shop_file> files = shop_files_of(data_dir(), program.path());
    std::vector<std::string> names;
    for (const written_shop_file& file : files)
        names.push_back(file.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"data/welcome.js", "agb.html", "impressum.html",
                                        "kontakt.html", "versandkosten.html", "widerruf.html",
                                        "firma.html", "data/categories.js", "data/products.js"}));
    EXPECT_EQ(files.back().path, data("products.js"));
}

TEST_F(shop_file_check_test, a_file_changed_by_hand_is_named_before_it_is_replaced) {
    EXPECT_TRUE(differing().empty());
    EXPECT_FALSE(question(data("products.js")));

    // This record is in neither the working copy nor the remembered state, so the comparison and
    // the question both have to notice it.
    write_bytes(data("products.js"),
                "prod=new Array(\r\n'X|Meine eigene Kerze|a|1|b|1|2'\r\n);\r\n");
    EXPECT_EQ(differing(), std::vector<std::string>{"data/products.js"});
    EXPECT_EQ(question(data("products.js")),
              "Die Datei data/products.js wurde außerhalb der Verwaltung geändert. Trotzdem "
              "überschreiben?");
    EXPECT_FALSE(question(data("categories.js")));
    // A missing file has nothing to lose and nothing to take over.
    std::filesystem::remove(native_path(shop.file("agb.html")));
    EXPECT_FALSE(question(shop.file("agb.html")));
    EXPECT_EQ(differing(), std::vector<std::string>{"data/products.js"});
}

// A program folder without states: what holds the working copies' content is
// taken as the program's own, in the program's form or in another one.
TEST_F(shop_file_check_test, without_states_the_matching_files_are_taken_as_read) {
    // Without states even a matching file is unknown, so the question has to be checked before
    // differing() runs: that comparison remembers the matching files, and from then on none of
    // them asks.
    forget_states();
    // The blank lines around and between the records belong to the form, not the content. Read
    // back, the script still gives two records, the second with its apostrophe unescaped.
    write_bytes(data("categories.js"), "\r\ncat=new Array(\r\n'1|Kerzen',\r\n\r\n"
                                       "'2|Peter\\'s \xC4'\r\n);\r\n\r\n");
    EXPECT_TRUE(question(data("categories.js")));
    EXPECT_TRUE(differing().empty());
    for (const written_shop_file& file : shop_files_of(data_dir(), program.path()))
        EXPECT_FALSE(question(file.path)) << file.name;
}

TEST_F(shop_file_check_test, another_shop_stays_unknown_so_every_save_asks) {
    temp_folder other;
    std::filesystem::create_directories(native_path(other.file("data")));
    shop_content own;
    own.products = line_list({"X|Meine eigene Kerze|a|1|b|1,00|19"});
    own.page_memo = {"Eigene AGB"};
    // The other shop's working copies go to a scratch folder, so those in program stay as they
    // were and really differ from the new products and page texts.
    temp_folder scratch;
    write_shop(other.file("data/"), scratch.path(), own);
    std::filesystem::remove(native_path(other.file("impressum.html")));

    const std::string other_data = other.file("data") + native_separator;
    std::vector<std::string> names;
    for (const written_shop_file& file :
         compare_shop_with_working_copies(other_data, program.path()))
        names.push_back(file.name);
    // The welcome and category scripts equal the working copies and are left out, and so is
    // impressum.html, which was removed. That leaves five pages and the products script.
    EXPECT_EQ(names, (std::vector<std::string>{"agb.html", "kontakt.html", "versandkosten.html",
                                               "widerruf.html", "firma.html", "data/products.js"}));
    EXPECT_TRUE(outside_change_question(other_data, program.path(), other_data + "products.js"));
    // What equals the working copies is remembered, so it does not ask.
    EXPECT_FALSE(outside_change_question(other_data, program.path(), other_data + "welcome.js"));
}

TEST_F(shop_file_check_test, a_file_that_cannot_be_read_back_differs) {
    // An empty file, a variable without a value and plain text all count as differing, so damage
    // is reported like a foreign change instead of ending the comparison with an error.
    for (const char* bytes : {"", "var welcome=\r\n", "kein Skript"}) {
        write_bytes(data("welcome.js"), bytes);
        EXPECT_EQ(differing(), std::vector<std::string>{"data/welcome.js"}) << bytes;
    }
}

} // namespace
} // namespace korvana::test
