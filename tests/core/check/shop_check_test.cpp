/*
 * Builds a small shop with planted faults in a temporary folder, runs the check over it and
 * compares the findings by kind, place and wording. The tests start from that shop and take away
 * or change what they do not need, so a fault added to it shows up in several of them. Where a
 * manifest is set, the files are also compared with what was last published. The hashes object is
 * handed in by the caller and outlives a check; tests that check twice use it to show that kept
 * hashes do not hide a change.
 */
#include "check/shop_check.h"

#include "jpeg_fixture.h"
#include "shop_fixture.h"
#include "store/native_path.h"
#include "store/sha256.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace korvana {
namespace {

using test::make_jpeg;
using test::solid_picture;

// A small shop with one of each fault the check finds.
struct planted_shop {
    // The order of these members matters: each path is built from the one before it, and all of
    // them lie in the temporary folder, which must exist first.
    test::temp_folder tmp;
    std::string root = tmp.file("shop/");
    std::string data = root + "data/";
    std::string img = data + "img/";
    check_input input;

    planted_shop() {
        make_folders(img);
        make_folders(tmp.file("program/"));
        test::write_bytes(data + "welcome.js", "var welcome=\r\n'';\r\n");
        test::write_bytes(root + "agb.html", "<html></html>");
        const std::string good = make_jpeg(solid_picture(300, 300, 200, 100, 50));
        test::write_bytes(img + "1.jpg", good);
        test::write_bytes(img + "2.jpg", make_jpeg(solid_picture(400, 400, 1, 2, 3)));
        test::write_bytes(img + "4.jpg", "kein JPEG");
        // Far larger than the picture it holds: a big block of metadata.
        std::string padded = good.substr(0, 2);
        // Each segment is 60004 bytes: the marker, the length EA 62 (60002, counting itself) and
        // 60000 bytes of filler. Three of them put 180012 bytes between the start marker and the
        // rest of the picture, whose pixels stay the same.
        for (int i = 0; i < 3; ++i)
            padded += std::string("\xFF\xE2\xEA\x62", 4) + std::string(60000, 'x');
        test::write_bytes(img + "5.jpg", padded + good.substr(2));
        test::write_bytes(img + "6.jpg", good);
        test::write_bytes(img + "7.jpg", good);
        test::write_bytes(img + "77.jpg", good);
        test::write_bytes(img + "notes.txt", "not a picture");
        // Neither this file nor notes.txt may be reported as a picture without a product. It stays
        // in the folder in the other tests too, even where no findings are expected.
        test::write_bytes(img + ".77.jpg.korvana-tmp", good);
        // Fields are number, name, description, category, unit, price and tax. Product 1 has no
        // fault: its euro sign, 80 in the code page, does not spoil the price. Product 6 names
        // category 9, which is not among the keys below, and number 7 is given twice, which is
        // reported for both products.
        input.products = line_list({
            "1|Kerze|gut|1|20 cm|4,90 \x80|19",
            "2|Seife|gross|1|80 g|2,90|7",
            "3|Docht|ohne Bild|1|1 m|ab 5|19",
            "4|Wachs|kaputt|1|1 kg|9,90|19",
            "5|Form|schwer|1|1 St|3,00|19",
            "6|Halter|alt|9|1 St|3,00|19",
            "7|Ring|doppelt|1|1 St|3,00|19",
            "7|Ring2|doppelt|1|1 St|3,00|19",
            "8|Neu|wartet|1|1 St| |19",
        });
        input.category_keys = {"1", "2"};
        // The b tag is left open, but the link is good because agb.html was written above. The
        // text at index 4 links to versand.html, which the shop does not have.
        input.texts[1] = "<b>Fett ohne Ende <a href=\"agb.html\">AGB</a>";
        input.texts[4] = "Siehe <a href=\"versand.html\">Versand</a>.";
        // The folder has no 8.jpg, but a waiting picture does not count as missing, so product 8
        // is reported for its price alone.
        input.waiting_pictures = {"8"};
        input.data_dir = data;
        input.image_width = 300;
        input.image_height = 300;
        input.program_dir = tmp.file("program/");
    }
};

// Only these planted files stay in the picture folder, and no page beside.
void keep_only(planted_shop& shop, std::initializer_list<const char*> kept) {
    // Names are compared through string_view because comparing the pointers would compare
    // addresses, not text. A file missing from this list stays in the folder even if it is not in
    // kept.
    for (const char* name :
         {"1.jpg", "2.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "77.jpg", "notes.txt"})
        if (std::find_if(kept.begin(), kept.end(),
                         [&](const char* k) { return std::string_view(k) == name; }) == kept.end())
            remove_file(shop.img + name);
    // The page would otherwise be reported as not yet published by the tests that compare with a
    // manifest.
    remove_file(shop.root + "agb.html");
}

// A manifest listing the files as they are now.
publish_manifest manifest_of(const planted_shop& shop, std::initializer_list<const char*> names) {
    publish_manifest manifest;
    for (const char* name : names) {
        // The names are relative to the shop root and serve unchanged as keys, in the form in
        // which findings name files.
        const std::string bytes = test::read_bytes(shop.root + name);
        manifest.files[name] = {bytes.size(), sha256_hex(bytes)};
    }
    return manifest;
}

// Flattens the findings in the order they were reported, so a comparison also checks the order.
// Rule and place are left out; a test that cares about them looks at the finding itself.
std::vector<std::tuple<std::string, std::string, std::string>> rows(const check_result& result) {
    std::vector<std::tuple<std::string, std::string, std::string>> found;
    for (const finding& f : result.findings)
        found.emplace_back(std::string(kind_name(kind_of(f.rule))), f.where, f.what);
    return found;
}

TEST(ShopCheck, FindsEachPlantedFaultAtItsPlace) {
    planted_shop shop;
    const auto before = test::snapshot(shop.tmp.path());
    check_progress progress;
    file_hashes hashes;
    const check_result result = check_shop(shop.input, progress, hashes);
    // Errors come before hints. Within each, products come in list order, then texts, then files;
    // product 3 has its picture fault before its price fault.
    const std::vector<std::tuple<std::string, std::string, std::string>> expected{
        {"Fehler", "Produkt 3 »Docht«", "Das Bild fehlt."},
        {"Fehler", "Produkt 3 »Docht«", "Der Preis »ab 5« ist keine Zahl."},
        {"Fehler", "Produkt 4 »Wachs«", "Das Bild ist keine lesbare JPEG-Datei."},
        {"Fehler", "Produkt 6 »Halter«", "Kategorie 9 gibt es nicht."},
        {"Fehler", "Produkt 7 »Ring«", "Die Produktnummer 7 hat auch ein anderes Produkt."},
        {"Fehler", "Produkt 7 »Ring2«", "Die Produktnummer 7 hat auch ein anderes Produkt."},
        {"Fehler", "Produkt 8 »Neu«", "Der Preis fehlt."},
        {"Fehler", "AGB", "Das Tag <b> wird nicht geschlossen."},
        {"Fehler", "Versandkosten", "Der Link auf »versand.html« führt ins Leere."},
        {"Hinweis", "Produkt 2 »Seife«", "Das Bild hat 400 x 400 Pixel statt 300 x 300."},
        {"Hinweis", "Produkt 5 »Form«",
         "Die Datei ist 178 KB groß; ein Bild von 300 x 300 Pixel braucht etwa 38 KB."},
        {"Hinweis", "data/img/77.jpg", "Bild ohne Produkt"},
    };
    EXPECT_EQ(rows(result), expected);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(progress.step, check_step::done);
    // Places count from zero: product 3 is row 2. Finding 7 is the first one about a text, index
    // 1, and a file has no row, so its index is -1 and its path is given instead.
    EXPECT_EQ(result.findings[0].place, (finding_place{place_kind::product, 2, {}}));
    EXPECT_EQ(result.findings[7].place, (finding_place{place_kind::text, 1, {}}));
    EXPECT_EQ(result.findings.back().place,
              (finding_place{place_kind::file, -1, "data/img/77.jpg"}));
    // The check only reads: shop and program folder hold the same files and bytes as before.
    EXPECT_EQ(test::snapshot(shop.tmp.path()), before);
}

TEST(ShopCheck, APictureOfAnotherLetterCaseBelongsToItsProduct) {
    planted_shop shop;
    shop.input.products = line_list({"a1|Kerze|x|1|1|1,00|19"});
    test::write_bytes(shop.img + "A1.jpg", make_jpeg(solid_picture(300, 300, 1, 2, 3)));
    check_progress progress;
    file_hashes hashes;
    // The planted pictures are still there and now lack their products, so other findings are
    // expected; only A1.jpg must not be among them.
    for (const finding& f : check_shop(shop.input, progress, hashes).findings)
        EXPECT_NE(f.where, "data/img/A1.jpg");
}

TEST(ShopCheck, ACleanShopHasNoFindings) {
    planted_shop shop;
    shop.input.products = line_list({"1|Kerze|gut|1|20 cm|4,90|19"});
    shop.input.texts = {};
    // 1.jpg stays, as do notes.txt and agb.html. Without a manifest in the input, no file is
    // reported as unpublished.
    for (const char* name : {"2.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "77.jpg"})
        remove_file(shop.img + name);
    check_progress progress;
    file_hashes hashes;
    EXPECT_EQ(check_shop(shop.input, progress, hashes).findings.size(), 0u);
}

TEST(ShopCheck, ComparesTheShopWithTheManifest) {
    planted_shop shop;
    shop.input.products = line_list({"1|Kerze|gut|1|20 cm|4,90|19"});
    shop.input.texts = {};
    for (const char* name : {"2.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "77.jpg", "notes.txt"})
        remove_file(shop.img + name);
    const std::string picture = test::read_bytes(shop.img + "1.jpg");
    publish_manifest manifest;
    manifest.files["data/img/1.jpg"] = {picture.size(), sha256_hex(picture)};
    // Same size, other bytes.
    manifest.files["data/welcome.js"] = {19, std::string(64, '0')};
    shop.input.manifest = manifest;
    check_progress progress;
    file_hashes hashes;
    const std::vector<std::tuple<std::string, std::string, std::string>> expected{
        {"Hinweis", "agb.html", "noch nicht veröffentlicht"},
        {"Hinweis", "data/welcome.js", "seit der letzten Veröffentlichung geändert"},
    };
    EXPECT_EQ(rows(check_shop(shop.input, progress, hashes)), expected);

    // Published as it is now: only the page is left.
    const std::string welcome = test::read_bytes(shop.data + "welcome.js");
    shop.input.manifest->files["data/welcome.js"] = {welcome.size(), sha256_hex(welcome)};
    EXPECT_EQ(check_shop(shop.input, progress, hashes).findings.size(), 1u);
    // A changed size needs no hash.
    test::write_bytes(shop.img + "1.jpg", picture + "x");
    // The page is still unpublished, and the longer picture is the second finding. The byte is
    // added at the end, so the picture's header and pixel size stay as they were.
    EXPECT_EQ(check_shop(shop.input, progress, hashes).findings.size(), 2u);
}

// The pictures are read once and their hashes kept: a picture changed
// to other bytes of the same size must still be found, on the first check and
// after a change between two checks.
TEST(ShopCheck, FindsAPictureChangedToTheSameSize) {
    planted_shop shop;
    shop.input.products = line_list({"1|Kerze|gut|1|20 cm|4,90|19", "6|Halter|x|1|1|1,00|19"});
    shop.input.texts = {};
    keep_only(shop, {"1.jpg", "6.jpg"});
    const publish_manifest manifest =
        manifest_of(shop, {"data/welcome.js", "data/img/1.jpg", "data/img/6.jpg"});
    const std::string published = test::read_bytes(shop.img + "6.jpg");
    std::string other = published;
    other[other.size() - 10] ^= 1; // in the picture data: the header is the same
    shop.input.manifest = manifest;
    const std::vector<std::tuple<std::string, std::string, std::string>> changed{
        {"Hinweis", "data/img/6.jpg", "seit der letzten Veröffentlichung geändert"}};
    check_progress progress;
    file_hashes hashes;
    // This check finds nothing, but it fills hashes with the published state that the next one
    // must not mistake for the current state.
    EXPECT_TRUE(check_shop(shop.input, progress, hashes).findings.empty());

    // Changed later than the hash was taken (a clock tick can be coarser than
    // this test).
    const auto later = [&](int seconds) {
        // Moves the write time on from the moment of writing, so that the file's time differs from
        // the one seen by the check before.
        const std::filesystem::path path = native_path(shop.img + "6.jpg");
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                                   std::chrono::seconds(seconds));
    };
    test::write_bytes(shop.img + "6.jpg", other);
    later(2);
    EXPECT_EQ(rows(check_shop(shop.input, progress, hashes)), changed);
    // With no hashes kept, the check must come to the same result from the file alone.
    file_hashes fresh;
    EXPECT_EQ(rows(check_shop(shop.input, progress, fresh)), changed);
    test::write_bytes(shop.img + "6.jpg", published);
    // Four seconds, not two: the file was just written again, and with the same step its time
    // could equal that of the changed picture if both writes fell into one clock tick.
    later(4);
    EXPECT_TRUE(check_shop(shop.input, progress, hashes).findings.empty());
}

// A listed picture is hashed in pieces; its header may lie beyond the first.
TEST(ShopCheck, HashesAListedPictureWhoseHeaderLiesBeyondTheFirstPiece) {
    planted_shop shop;
    shop.input.products = line_list({"5|Form|schwer|1|1 St|3,00|19"});
    shop.input.texts = {};
    keep_only(shop, {"5.jpg"});
    publish_manifest manifest = manifest_of(shop, {"data/welcome.js", "data/img/5.jpg"});
    // Makes sure that the picture fills more than two pieces. Its frame header lies behind 180012
    // bytes of metadata, near the end of the file, so the first piece cannot contain it.
    ASSERT_GT(manifest.files["data/img/5.jpg"].size, 2 * digest_piece_size);
    shop.input.manifest = manifest;
    const std::vector<std::tuple<std::string, std::string, std::string>> oversized{
        {"Hinweis", "Produkt 5 »Form«",
         "Die Datei ist 178 KB groß; ein Bild von 300 x 300 Pixel braucht etwa 38 KB."}};
    check_progress progress;
    file_hashes hashes;
    // The hint needs the pixel size, so the header was found; no second row means that the hash
    // put together from the pieces equals that of the whole file.
    EXPECT_EQ(rows(check_shop(shop.input, progress, hashes)), oversized);

    shop.input.manifest->files["data/img/5.jpg"].sha256 = std::string(64, '0');
    // Empty again, so that the picture is hashed anew and both findings come from a check that
    // starts with nothing kept.
    file_hashes fresh;
    auto changed = oversized;
    changed.emplace_back("Hinweis", "data/img/5.jpg", "seit der letzten Veröffentlichung geändert");
    EXPECT_EQ(rows(check_shop(shop.input, progress, fresh)), changed);
}

TEST(ShopCheck, StopsWhenCancelled) {
    planted_shop shop;
    check_progress progress;
    // Set before the call, so the check meets the request from its very start and must say in its
    // result that it was cut short.
    progress.cancel = true;
    file_hashes hashes;
    const check_result result = check_shop(shop.input, progress, hashes);
    EXPECT_TRUE(result.cancelled);
}

TEST(ShopCheck, ANumberThatCannotNameAPictureHasNone) {
    planted_shop shop;
    // Put into a path, this number would lead out of the picture folder. Other findings may come
    // up, but none that says a picture is missing.
    shop.input.products = line_list({"../x|Kerze|x|1|1|1,00|19"});
    check_progress progress;
    file_hashes hashes;
    for (const finding& f : check_shop(shop.input, progress, hashes).findings)
        EXPECT_NE(f.rule, check_rule::missing_picture);
}

} // namespace
} // namespace korvana
