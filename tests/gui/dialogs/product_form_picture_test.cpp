// "Bild wählen..." in the product dialog: the open-picture dialog, the fitted
// picture with its path, cancel, failures that leave no picture behind, and
// the size check. The production open dialog with its preview pane.

#include "modal.h"
#include "products_fixture.h"

#include "pictures/jpeg_reader.h"
#include "platform/qt_platform.h"
#include "platform/widget_text.h"
#include "store/codec.h"
#include "store/error.h"
#include "store/files.h"
#include "store/native_path.h"
#include "widgets/picture_image.h"

#include <QApplication>
#include <QFileDialog>
#include <QListView>

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <future>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace korvana::test {
namespace {

const std::string picture_filter = "JPG-Dateien (*.jpg;*.jpeg)|*.jpg;*.jpeg|Alle Dateien|*.*";

// The length is given because the text holds zero bytes: without it the string would end at the
// first of them, after 8 bytes instead of 16.
const std::string png_bytes = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

// White is compared exactly because it does not come out of the red JPEG but is added around it.
// Red has passed through JPEG compression, which shifts colours a little, so is_red leaves some
// room.
bool is_white(QRgb c) {
    return c == qRgb(255, 255, 255);
}
bool is_red(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}

// A test queues the answer of the open-picture dialog and clicks the button; the outcome is then
// read from the path field, the picture box and current_picture. Most of this happens inside the
// function given to open_dialog, because dialog() is needed while it is open.
class picture_pick : public products_test {
protected:
    void SetUp() override { start_with("1|Kerzen\r\n", ""); }

    // A file in a folder whose name is not ASCII.
    std::string picture_file(const std::string& name, const std::string& bytes) {
        // The escape \xFC ends before the "r" only because "r" is not a hexadecimal digit; a
        // letter from a to f in its place would be read as part of the number.
        const std::string folder = shop.file(text_to_path("Bilder f\xFCr den Shop"));
        // An existing folder is no error here, so one test can write several files into it.
        std::filesystem::create_directories(native_path(folder));
        const std::string path = folder + native_separator + name;
        write_bytes(path, bytes);
        return path;
    }
    // The answer has to be queued before the click, since the click is what asks for it. nullopt
    // stands for a cancelled dialog.
    void pick(std::optional<std::string> answer) {
        ui.picture_answers.push_back(std::move(answer));
        QTest::mouseClick(dialog().button_image, Qt::LeftButton);
    }
    QImage shown() const { return dialog().image->pixmap().toImage(); }
    // The product number also names the picture file, so the default "42" is what a test passes to
    // picture_path later.
    void create_product(const QString& number = "42") {
        fill_dialog(number, "Hose", "Blau", 0, "L", "9,00", "19");
        QTest::mouseClick(dialog().button_new, Qt::LeftButton);
    }
};

TEST_F(picture_pick, a_good_jpeg_shows_the_fitted_picture_and_its_path) {
    const std::string path = picture_file("rot.jpg", solid_jpeg(200, 100, 255, 0, 0));
    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        Tproduct_form& d = dialog();
        // Cleared first, so that a pick which switched the box on would be noticed.
        d.checkbox_image->setChecked(false);
        pick(path);
        EXPECT_EQ(ui.picture_filters, std::vector<std::string>{picture_filter});
        EXPECT_EQ(d.edit_image->text(), path_to_qt(path));
        EXPECT_FALSE(d.checkbox_image->isChecked()); // the pick leaves it alone

        // 200 x 100 into 100 x 80: rows 15 to 64 hold the picture, white above and below.
        const QImage picture = shown();
        // Halving 200 x 100 gives 100 x 50, which leaves 80 - 50 = 30 rows, 15 above and 15 below.
        // The columns 0, 50 and 99 show that the picture reaches both sides.
        ASSERT_EQ(picture.size(), QSize(100, 80));
        for (const int x : {0, 50, 99}) {
            EXPECT_TRUE(is_white(picture.pixel(x, 14)));
            EXPECT_TRUE(is_red(picture.pixel(x, 15)));
            EXPECT_TRUE(is_red(picture.pixel(x, 64)));
            EXPECT_TRUE(is_white(picture.pixel(x, 65)));
        }

        // Switched back on before the product is created, so that the picture is used when the
        // products are saved.
        d.checkbox_image->setChecked(true);
        create_product();
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(picture_folder_files().empty()); // the picture waits for the save
    save_products();
    // Decoding the file from the folder shows that a real JPEG of the fitted size was written, not
    // a copy of the 200 x 100 source.
    const picture written = decode_jpeg(read_bytes(picture_path("42")));
    EXPECT_EQ(written.width, 100);
    EXPECT_EQ(written.height, 80);
}

TEST_F(picture_pick, the_picture_box_shows_the_top_left_part_of_a_large_picture) {
    // The target size equals the size of the source, so fitting reduces nothing and only the box
    // does the cutting. It is set before the dialog opens.
    form->image_width = 400;
    form->image_height = 300;
    const std::string path = picture_file("gross.jpg", solid_jpeg(400, 300, 255, 0, 0));
    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        pick(path);
        // The pixmap is already cut to the box, while current_picture keeps the full width of 400.
        // What is on view must therefore not be taken for the picture that belongs to the product.
        EXPECT_EQ(shown().size(), dialog().image->size());
        ASSERT_NE(dialog().current_picture.fitted(), nullptr);
        EXPECT_EQ(dialog().current_picture.fitted()->width, 400);
    }));
}

TEST_F(picture_pick, cancel_changes_nothing) {
    const std::string path = picture_file("rot.jpg", solid_jpeg(200, 100, 255, 0, 0));
    ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
        Tproduct_form& d = dialog();
        pick(path);
        // The cache key identifies the pixmap's content. A pixmap built again from the same file
        // would look alike but carry another key, so an equal key shows that the cancel did not
        // touch it.
        const qint64 before = d.image->pixmap().cacheKey();
        pick(std::nullopt);
        // Two recorded openings show that the second click did reach the open dialog and that it
        // was the cancel that changed nothing.
        EXPECT_EQ(ui.picture_filters.size(), 2u);
        EXPECT_EQ(d.edit_image->text(), path_to_qt(path));
        EXPECT_EQ(d.image->pixmap().cacheKey(), before);
        EXPECT_NE(d.current_picture.fitted(), nullptr);
    }));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(picture_pick, a_failed_pick_shows_the_error_and_leaves_no_picture_behind) {
    const auto damaged = [](const std::string& path) {
        return "Das Bild " + path +
               " ist beschädigt oder unvollständig und wurde nicht übernommen.";
    };
    const std::string photo = encode_jpeg(photo_picture(200, 100));
    struct failure {
        const char* name;
        std::optional<std::string> bytes; // nullopt: no such file
        // A function and not a text, because several messages contain the path, which is known
        // only once the loop has chosen the file.
        std::function<std::string(const std::string& path)> error;
    };
    const failure failures[] = {
        {"png", png_bytes,
         [](auto&) {
             // The number comes from libjpeg's own header, so the expected text follows the
             // library the test is built with.
             return "JPEG error #" + std::to_string(JERR_NO_SOI) +
                    "\rDie Datei ist kein JPEG-Bild.";
         }},
        {"empty", std::string(),
         [](auto&) {
             return "JPEG error #" + std::to_string(JERR_INPUT_EMPTY) + "\rDie Datei ist leer.";
         }},
        {"missing", std::nullopt,
         [](auto& path) { return std::string(file_open_error(path).what()); }},
        {"truncated", truncated_jpeg(photo), damaged},
        {"corrupt", corrupted_jpeg(photo), damaged},
        {"scans", many_scans_jpeg(600),
         [](auto& path) {
             // The file has 600 scans, above the 500 that the message names as the limit.
             return "Das Bild " + path +
                    " ist ungewöhnlich aufgebaut (mehr als 500 Teilbilder) und wird nicht geladen.";
         }},
        {"huge", huge_cmyk_header_jpeg(),
         [](auto& path) {
             return "Das Bild " + path +
                    " bräuchte zum Laden mehr als 256 MB Speicher und wird nicht geladen.";
         }},
    };
    const std::string good = picture_file("rot.jpg", solid_jpeg(200, 100, 255, 0, 0));
    for (const failure& f : failures) {
        SCOPED_TRACE(f.name);
        // The boxes of the round before have to go, since each round expects exactly one error.
        ui.clear_boxes();
        // An empty string still counts as present: "empty" writes a file of zero bytes, while
        // nullopt writes none and only names a path that does not exist.
        const std::string path =
            f.bytes ? picture_file(std::string(f.name) + ".jpg", *f.bytes) : shop.file("fehlt.jpg");
        const std::string error = f.error(path);
        ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
            Tproduct_form& d = dialog();
            // A good picture comes first so that there is something to leave behind; the failed
            // pick must then clear the picture, its path and the box.
            pick(good);
            pick(path);
            EXPECT_EQ(ui.errors(), std::vector<std::string>{error});
            EXPECT_TRUE(d.current_picture.empty());
            EXPECT_TRUE(d.edit_image->text().isEmpty());
            EXPECT_TRUE(d.image->pixmap().isNull());
            // The product is still created, without a picture.
            create_product(f.name);
            EXPECT_FALSE(d.isVisible());
        }));
        EXPECT_TRUE(picture_folder_files().empty());
    }
    // Each round creates its product under the name of its case, so the numbers differ and there
    // is one record for each failure.
    EXPECT_EQ(records().size(), std::size(failures));
}

// Columns one pixel wide, black and white: the nearest pick takes single
// columns, the smooth one their mean.
TEST_F(picture_pick, the_smoothing_box_on_the_options_tab_decides_how_pictures_are_reduced) {
    picture stripes = white_picture(400, 200);
    // Every second column, starting with column 0, turns black. A pixel takes three bytes, so
    // column x begins at byte x * 3 of its row.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; x += 2)
            std::fill_n(stripes.row(y) + x * 3, 3, std::uint8_t{0});
    // Quality 100 keeps the one-pixel columns sharp; stronger compression would blend them towards
    // grey before any reduction takes place.
    const std::string path = picture_file(
        "streifen.jpg", make_jpeg(stripes, {.quality = 100, .luma_h = 1, .luma_v = 1}));
    // The 400 x 200 source becomes 100 x 50 within 100 x 80, in rows 15 to 64, so the pixel (50,
    // 40) lies inside the picture and not in the white. Each call opens a new dialog and rejects
    // it, so no product is created.
    const auto middle_of_pick = [&] {
        QRgb middle = 0;
        EXPECT_TRUE(open_dialog(form->button_products_new, [&] {
            pick(path);
            middle = shown().pixel(50, 40);
            dialog().reject();
        }));
        return middle;
    };
    // The key absent, as in folders from before the setting: nearest.
    EXPECT_FALSE(form->checkbox_options_smooth->isChecked());
    // A single source column is nearly black or nearly white, so a value between 40 and 215 would
    // mean that columns were mixed.
    EXPECT_TRUE(qRed(middle_of_pick()) < 40 || qRed(middle_of_pick()) > 215);

    form->checkbox_options_smooth->click();
    EXPECT_EQ(setting("image", "smooth"), "1");
    // Four source columns go into one, two black and two white: (0 + 0 + 255 + 255) / 4 = 127.5.
    // The tolerance of 12 allows for rounding and JPEG loss.
    EXPECT_NEAR(qRed(middle_of_pick()), 128, 12);

    form->checkbox_options_smooth->click();
    // Now the key is present with the value 0, unlike at the start where it was absent; both have
    // to give the nearest pick.
    EXPECT_EQ(setting("image", "smooth"), "0");
    EXPECT_TRUE(qRed(middle_of_pick()) < 40 || qRed(middle_of_pick()) > 215);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(picture_pick, a_target_size_outside_50_to_10000_gives_the_size_warning_and_picks_nothing) {
    const std::string warning = "Das angegebene Größe für die Produktbilder ist nicht korrekt!\r\r";
    struct size_case {
        int width, height;
        std::string text;
    };
    // One side out of range is enough: 100 x 49 fails by its height alone and 10001 x 80 by its
    // width alone. The first case has both sides too small and gives the same text as the second.
    const size_case cases[] = {
        {0, 0,
         warning + "Die Bildgröße muss mindestens 50 mal 50 betragen\rErlaubt sind ganze Zahlen "
                   "von 50 bis 10000."},
        {100, 49,
         warning + "Die Bildgröße muss mindestens 50 mal 50 betragen\rErlaubt sind ganze Zahlen "
                   "von 50 bis 10000."},
        {10001, 80,
         warning + "Die Bildgröße darf höchstens 10000 mal 10000 betragen\rErlaubt sind ganze "
                   "Zahlen von 50 bis 10000."},
    };
    const std::string path = picture_file("rot.jpg", solid_jpeg(200, 100, 255, 0, 0));
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.clear_boxes();
        form->image_width = c.width;
        form->image_height = c.height;
        // Assigned and not appended as pick() does: the open dialog does not come up, so the
        // answer of the round before is still waiting and would pile up.
        ui.picture_answers = {path};
        ASSERT_TRUE(open_dialog(form->button_products_new, [&] {
            QTest::mouseClick(dialog().button_image, Qt::LeftButton);
            EXPECT_EQ(ui.warnings(), std::vector<std::string>{c.text});
            EXPECT_TRUE(ui.picture_filters.empty()); // the open dialog did not open
            EXPECT_TRUE(dialog().edit_image->text().isEmpty());
            EXPECT_TRUE(dialog().image->pixmap().isNull());
        }));
    }
}

// The file names the open dialog's list offers (enabled) in its folder.
QStringList listed_files(QFileDialog& dialog) {
    // "listView" is the name Qt gives the list inside its own file dialog, so this works only with
    // the non-native dialog. If the list is not found the result is empty.
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!view)
        return {};
    QStringList names;
    const QModelIndex root = view->rootIndex();
    // The file dialog's model reads the folder in the background, so the rows may be incomplete
    // right after a change of folder or filter. Callers therefore ask again through wait_until.
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        const QModelIndex entry = view->model()->index(row, 0, root);
        if (entry.flags() & Qt::ItemIsEnabled)
            names << entry.data().toString();
    }
    // Sorting makes the result comparable with a fixed list, whatever order the view shows.
    names.sort();
    return names;
}

const QString no_preview = QString::fromUtf8("Vorschau nicht verfügbar");

// The production open dialog, answered from a timer.
class open_picture_dialog : public ::testing::Test {
protected:
    temp_folder folder;
    qt_platform platform;

    std::optional<std::string> open(const std::function<void(QFileDialog&)>& inside,
                                    const picture_previewer& preview = jpeg_look) {
        // Set up before open_picture, which blocks until the dialog is closed. `inside` therefore
        // has to accept or reject the dialog itself. If another kind of window comes up, the
        // assertion leaves this function and `inside` does not run.
        const next_modal modal([&](QWidget& window) {
            auto* dialog = qobject_cast<QFileDialog*>(&window);
            ASSERT_NE(dialog, nullptr);
            inside(*dialog);
        });
        return platform.open_picture(nullptr, picture_filter, "*.jpg", preview);
    }
    // Dereferences the result without a check, so it may be used only while the dialog has its
    // preview pane. The first test below looks the labels up itself and asserts that they exist.
    QLabel& picture_label(QFileDialog& dialog) {
        return *dialog.findChild<QLabel*>("preview_picture");
    }
    QLabel& size_label(QFileDialog& dialog) { return *dialog.findChild<QLabel*>("preview_size"); }
};

// A previewer that holds the file "langsam.jpg" until the gate opens (at the
// latest when it goes out of scope) and answers any other at once.
class gated_previewer {
public:
    explicit gated_previewer(std::string slow) : slow_(std::move(slow)) {}
    // A test that ends early must not leave the previewer waiting at the gate, so going out of
    // scope opens it.
    ~gated_previewer() { open(); }
    // A promise can be fulfilled only once and throws the second time. The exchange lets the first
    // call through and makes later ones do nothing, as when a test opens the gate and the
    // destructor follows.
    void open() {
        if (!opened_->exchange(true))
            gate_.set_value();
    }
    bool slow_started() const { return *started_; }
    bool slow_done() const { return *done_; }

    picture_previewer previewer() const {
        // The previewer captures copies of the shared state and not `this`, so a call that is
        // still running stays valid after the gated_previewer has gone. The flags are atomic
        // because the call can run on another thread than the test.
        return [slow = slow_, gate = gate_future_, started = started_,
                done = done_](const std::string& path, int side) -> std::optional<picture_look> {
            // The whole path is compared, so the constructor needs the path exactly as the dialog
            // will pass it on.
            if (path != slow)
                return picture_look{QImage(side, side, QImage::Format_RGB888), "schnell"};
            *started = true;
            // The flag before the wait tells the test that the call has begun and is being held;
            // the one after it is set before the result is returned, so slow_done() does not mean
            // that the dialog has received it.
            gate.wait();
            *done = true;
            return picture_look{QImage(side, side, QImage::Format_RGB888), "langsam"};
        };
    }

private:
    std::string slow_;
    std::promise<void> gate_;
    // Taken from gate_ during construction, so gate_ has to be declared before it.
    std::shared_future<void> gate_future_ = gate_.get_future().share();
    std::shared_ptr<std::atomic<bool>> opened_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> started_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> done_ = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(open_picture_dialog, offers_the_filters_and_previews_the_selected_picture_with_its_size) {
    const std::string photo = folder.file("foto.jpg");
    write_bytes(photo, solid_jpeg(800, 600, 255, 0, 0));
    const std::string other = folder.file("bild.png");
    write_bytes(other, png_bytes);

    const std::optional<std::string> chosen = open([&](QFileDialog& dialog) {
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        // AnyFile lets the user type a name that does not exist; such a path then fails in the
        // pick itself, as the "missing" case above shows.
        EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(dialog.nameFilters(),
                  (QStringList{"JPG-Dateien (*.jpg *.jpeg)", "Alle Dateien (*)"}));
        EXPECT_EQ(dialog.selectedNameFilter(), "JPG-Dateien (*.jpg *.jpeg)");
        EXPECT_EQ(dialog.defaultSuffix(), "jpg");

        auto* picture_label = dialog.findChild<QLabel*>("preview_picture");
        auto* size_label = dialog.findChild<QLabel*>("preview_size");
        ASSERT_NE(picture_label, nullptr);
        ASSERT_NE(size_label, nullptr);
        // The signal is sent by hand in place of a click in the list, so the preview can be tested
        // without waiting for the folder to be listed.
        emit dialog.currentChanged(path_to_qt(photo));
        ASSERT_TRUE(wait_until([&] { return !size_label->text().isEmpty(); }));
        // 800 x 600 divided by 5 gives 160 x 120, so the proportions are kept, and (80, 60) is the
        // middle. The size label gives the dimensions of the file, not those of the preview.
        EXPECT_EQ(picture_label->pixmap().size(), QSize(160, 120));
        EXPECT_TRUE(is_red(picture_label->pixmap().toImage().pixel(80, 60)));
        EXPECT_EQ(size_label->text(), "800 x 600");

        // The pane empties at once, then tells that the file has no preview.
        emit dialog.currentChanged(path_to_qt(other));
        EXPECT_TRUE(picture_label->pixmap().isNull());
        EXPECT_TRUE(size_label->text().isEmpty());
        EXPECT_TRUE(wait_until([&] { return picture_label->text() == no_preview; }));
        EXPECT_TRUE(picture_label->pixmap().isNull());
        EXPECT_TRUE(size_label->text().isEmpty());

        dialog.setDirectory(path_to_qt(folder.path()));
        EXPECT_TRUE(wait_until([&] { return listed_files(dialog).contains("foto.jpg"); }));
        // The file name typed: selectFile leaves the field alone once it has
        // the focus, which it takes while the preview is awaited.
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QStringLiteral("foto.jpg"));
        QApplication::processEvents();
        // QFileDialog makes accept() protected, while it is public in QDialog. The function is
        // virtual, so the call through the base class still runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(chosen, photo);
}

// Pictures are listed whatever the letter case of their extension, on every
// platform; "Alle Dateien" lists the rest too.
TEST_F(open_picture_dialog, lists_jpg_and_jpeg_files_in_any_letter_case) {
    // The content is a single letter because only the name decides what is listed. "g.jpgx" checks
    // that an extension which merely begins with jpg does not match.
    for (const char* name : {"a.jpg", "b.JPG", "c.jpeg", "d.JPEG", "e.Jpg", "f.png", "g.jpgx"})
        write_bytes(folder.file(name), "x");
    const QStringList pictures = {"a.jpg", "b.JPG", "c.jpeg", "d.JPEG", "e.Jpg"};
    open([&](QFileDialog& dialog) {
        dialog.setDirectory(path_to_qt(folder.path()));
        EXPECT_TRUE(wait_until([&] { return listed_files(dialog) == pictures; }))
            << listed_files(dialog).join(' ').toStdString();
        dialog.selectNameFilter(QStringLiteral("Alle Dateien (*)"));
        EXPECT_TRUE(wait_until([&] { return listed_files(dialog).size() == 7; }))
            << listed_files(dialog).join(' ').toStdString();
        dialog.reject();
    });
}

// Two of the files refused by the failed-pick test, the one with too many scans and the one
// needing too much memory, must not be decoded for the preview either.
TEST_F(open_picture_dialog, the_crafted_files_have_no_preview) {
    const std::string scans = folder.file("teilbilder.jpg");
    write_bytes(scans, many_scans_jpeg(600, 512));
    const std::string huge = folder.file("riesig.jpg");
    write_bytes(huge, huge_cmyk_header_jpeg());
    open([&](QFileDialog& dialog) {
        for (const std::string& path : {scans, huge}) {
            SCOPED_TRACE(path);
            emit dialog.currentChanged(path_to_qt(path));
            EXPECT_TRUE(wait_until([&] { return picture_label(dialog).text() == no_preview; }));
            EXPECT_TRUE(size_label(dialog).text().isEmpty());
        }
        dialog.reject();
    });
}

// The selection returns while the file still decodes; the dialog's events go
// on until the preview arrives.
TEST_F(open_picture_dialog, the_preview_arrives_later_and_the_dialog_stays_responsive) {
    const std::string slow = folder.file("langsam.jpg");
    write_bytes(slow, "x");
    gated_previewer gated(slow);
    open(
        [&](QFileDialog& dialog) {
            int ticks = 0;
            // The timer belongs to the dialog's thread, so its ticks advance only while events are
            // handled there. Five ticks with the gate still shut show that the decoding does not
            // block the dialog.
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
            ticker.start(1);
            emit dialog.currentChanged(path_to_qt(slow));
            EXPECT_TRUE(wait_until([&] { return gated.slow_started() && ticks >= 5; }));
            // The gate is still shut, so nothing may have been shown yet; the text can come only
            // after open().
            EXPECT_TRUE(size_label(dialog).text().isEmpty());
            gated.open();
            EXPECT_TRUE(wait_until([&] { return size_label(dialog).text() == "langsam"; }));
            dialog.reject();
        },
        gated.previewer());
}

TEST_F(open_picture_dialog, a_later_selection_supersedes_a_preview_still_decoding) {
    const std::string slow = folder.file("langsam.jpg");
    const std::string fast = folder.file("schnell.jpg");
    write_bytes(slow, "x");
    write_bytes(fast, "x");
    gated_previewer gated(slow);
    open(
        [&](QFileDialog& dialog) {
            emit dialog.currentChanged(path_to_qt(slow));
            // Without this wait the second selection could come before the slow preview had begun,
            // and nothing would be superseded.
            ASSERT_TRUE(wait_until([&] { return gated.slow_started(); }));
            emit dialog.currentChanged(path_to_qt(fast));
            // The fast preview arrives while the slow one is still held, so a new selection does
            // not have to wait for the earlier one to finish.
            EXPECT_TRUE(wait_until([&] { return size_label(dialog).text() == "schnell"; }));
            gated.open();
            ASSERT_TRUE(wait_until([&] { return gated.slow_done(); }));
            // slow_done() turns true just before the late result is returned. The pause keeps
            // handling events so that the result has time to arrive and, if it were not dropped,
            // to replace the text.
            QTest::qWait(50);
            EXPECT_EQ(size_label(dialog).text(), "schnell");
            dialog.reject();
        },
        gated.previewer());
}

// Cancel gives nullopt and not an empty path, the same answer that pick() queues for a cancelled
// dialog.
TEST_F(open_picture_dialog, cancel_gives_no_path) {
    EXPECT_EQ(open([](QFileDialog& dialog) { dialog.reject(); }), std::nullopt);
}

} // namespace
} // namespace korvana::test
