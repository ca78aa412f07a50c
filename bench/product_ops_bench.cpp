// The actions of the Products tab on a long catalogue, through the real
// window (offscreen): Up and Down on the middle entry, delete of the first
// entry with its undo and redo, the same delete and undo right after a save
// (the tab's unsaved mark comes and goes with them; the mark makes the tab
// row taller, so the page is laid out and drawn again in full), an edit of
// the middle entry through the product dialog, and one keystroke in the find
// field whose only match is the last entry. Each figure is a median and
// includes the events that follow the action, the list's repaint among them.
//
//   product_ops_bench              100,000 products, the figures printed
//   KORVANA_BENCH_GOALS=1 product_ops_bench
//       a fresh process each at 100,000 and 1,000,000 products, the
//       figures printed as goals (at most 2 ms at 100,000, 16 ms at
//       1,000,000); with KORVANA_BENCH_SMALL=1 at a thousandth, no goals
//   product_ops_bench --size N     one such process, its figures on stdout

#include "bench_folder.h"
#include "bench_goals.h"
#include "bench_size.h"
#include "counting_platform.h"
#include "dialogs/product_form.h"
#include "fresh_process.h"
#include "main_form.h"
#include "secondary_windows.h"
#include "widgets/list_box_view.h"
#include "widgets/list_find_field.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace korvana;

const char* const target_name = "Zielprodukt";

using korvana::bench::write_file;

// A program folder with `count` products in 20 categories (the last one
// named `target_name`) and a shop data folder beside it.
struct bench_folders : bench::bench_shop {
    explicit bench_folders(int count) : bench_shop("korvana-product-bench-") {
        std::string categories;
        for (int c = 0; c < 20; ++c)
            categories += std::to_string(c) + "|Kategorie " + std::to_string(c) + "\r\n";
        std::string products;
        products.reserve(static_cast<std::size_t>(count) * 80);
        for (int i = 0; i < count; ++i)
            products += std::to_string(100000 + i) + "|" +
                        (i == count - 1 ? std::string(target_name)
                                        : "Gartenm\xF6"
                                          "bel " +
                                              std::to_string(i % 997)) +
                        "|Wetterfest und leicht|" + std::to_string(i % 20) +
                        "|1 St\xFC"
                        "ck|12,50|19\r\n";
        write_file(program_dir + "categories.dat", categories);
        write_file(program_dir + "products.dat", products);
    }
};

Tmain_form* form;
bench::counting_platform* ui;

void settle() {
    QCoreApplication::processEvents();
}

void select_entry(int i) {
    form->listbox_products->select(i);
    settle();
}

double elapsed_ms(const std::function<void()>& action) {
    QElapsedTimer timer;
    timer.start();
    action();
    settle();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void press(QPushButton* button) {
    button->click();
}

bool in_step() {
    return form->listbox_products->count() == form->product_lines.count() && ui->boxes == 0;
}

// The figures of one process: action -> times in milliseconds.
using figures = std::map<std::string, std::vector<double>>;

void measure_moves(figures& f, int count, int runs) {
    const int middle = count / 2;
    select_entry(middle);
    for (int r = 0; r < runs; ++r) {
        f["Up"].push_back(elapsed_ms([] { press(form->button_products_up); }));
        press(form->button_products_down);
        settle();
        f["Down"].push_back(elapsed_ms([] { press(form->button_products_down); }));
        press(form->button_products_up);
        settle();
    }
    if (form->listbox_products->selected() != middle)
        std::fprintf(stderr, "the selection did not follow the moves\n"), std::exit(1);
}

// Deletes the first entry, undoes and redoes that, and undoes it again
// untimed, so that every run starts from the same list.
void measure_delete_undo_redo(figures& f, int count, int runs) {
    const std::string first(form->product_lines.get(0));
    for (int r = 0; r < runs; ++r) {
        select_entry(0);
        f["delete"].push_back(elapsed_ms([] { press(form->button_products_delete); }));
        if (form->product_lines.count() != count - 1)
            std::fprintf(stderr, "the delete did not arrive\n"), std::exit(1);
        f["undo"].push_back(elapsed_ms([] { form->menu_products_undoClick(); }));
        f["redo"].push_back(elapsed_ms([] { form->menu_products_redoClick(); }));
        form->menu_products_undoClick();
        settle();
    }
    if (form->product_lines.get(0) != first || form->product_lines.count() != count)
        std::fprintf(stderr, "the undo did not bring the entry back\n"), std::exit(1);
}

bool products_marked_unsaved() {
    return !form->pagecontrol->tabIcon(form->pagecontrol->indexOf(form->page_products)).isNull();
}

// Saves the list untimed, then deletes the first entry and undoes that: each
// delete is the first change after the save and each undo returns to the
// saved list, so the tab's unsaved mark appears and goes every time.
void measure_after_save(figures& f, int count, int runs) {
    press(form->button_products_save);
    settle();
    if (products_marked_unsaved() || ui->boxes != 0)
        std::fprintf(stderr, "the save did not clear the unsaved mark\n"), std::exit(1);
    for (int r = 0; r < runs; ++r) {
        select_entry(0);
        f["delete after a save"].push_back(elapsed_ms([] { press(form->button_products_delete); }));
        if (form->product_lines.count() != count - 1 || !products_marked_unsaved())
            std::fprintf(stderr, "the delete after the save was not marked\n"), std::exit(1);
        f["undo to the saved list"].push_back(elapsed_ms([] { form->menu_products_undoClick(); }));
        if (form->product_lines.count() != count || products_marked_unsaved())
            std::fprintf(stderr, "the undo did not return to the saved list\n"), std::exit(1);
    }
}

// Opens the middle entry for editing, types into the name and clicks
// "Produkt editieren"; the dialog's opening and closing are included.
void measure_edit(figures& f, int count, int runs) {
    Tproduct_form& dialog = *form->product_form;
    select_entry(count / 2);
    for (int r = 0; r < runs; ++r) {
        const QString name = QStringLiteral("Neuer Name %1").arg(r);
        QTimer::singleShot(0, &dialog, [&dialog, name] {
            dialog.edit_name->setText(name);
            dialog.button_edit->click();
        });
        f["edit"].push_back(elapsed_ms([] { press(form->button_products_edit); }));
    }
    if (form->product_lines.get(count / 2).find("Neuer Name") == std::string_view::npos)
        std::fprintf(stderr, "the edit did not arrive\n"), std::exit(1);
}

// The field holds all but the last letter of the last entry's name; the
// keystroke of that letter is timed with one round of the events that follow
// it (a long search goes on in slices, each a round of its own: the time the
// window does not answer input), then the wait until the last entry is
// selected.
void measure_find(figures& f, int count, int runs) {
    list_find_field& field = *form->edit_products_find;
    field.open();
    settle();
    const QString wanted = QString::fromLatin1(target_name).toLower();
    for (int r = 0; r < runs; ++r) {
        select_entry(0);
        field.setText(wanted.left(wanted.size() - 1));
        const QString last = wanted.right(1);
        QElapsedTimer timer;
        timer.start();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, last);
        QApplication::sendEvent(&field, &key);
        settle();
        f["one find keystroke"].push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        while (form->listbox_products->selected() != count - 1 && timer.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        f["find: until the hit is selected"].push_back(static_cast<double>(timer.nsecsElapsed()) /
                                                       1e6);
    }
    if (form->listbox_products->selected() != count - 1)
        std::fprintf(stderr, "the find did not reach the last entry\n"), std::exit(1);
    field.close_field();
    settle();
}

int one_size(int argc, char** argv, int count) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench_folders folders(count);
    bench::counting_platform counting;
    ui = &counting;
    auto main_form = std::make_unique<Tmain_form>(counting, folders.program_dir);
    form = main_form.get();
    create_secondary_windows(counting, *form);
    form->show();
    form->pagecontrol->setCurrentWidget(form->page_products);
    settle();
    if (form->listbox_products->count() != count || counting.boxes != 0) {
        std::fprintf(stderr, "the Products tab did not open with %d entries\n", count);
        return 1;
    }
    const int runs = count >= 1'000'000 ? 15 : 31;
    figures f;
    measure_moves(f, count, runs);
    measure_delete_undo_redo(f, count, runs);
    measure_after_save(f, count, runs);
    measure_edit(f, count, runs);
    measure_find(f, count, runs);
    if (!in_step()) {
        std::fprintf(stderr, "lists out of step or a box was shown\n");
        return 1;
    }
    for (const auto& [what, times] : f)
        std::printf("%s\t%.3f\n", what.c_str(), bench::median(times));
    main_form.reset();
    return 0;
}

// action -> median, from a child's output.
std::map<std::string, double> medians_of(const std::string& output) {
    std::map<std::string, double> medians;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.rfind('\t');
        if (tab != std::string::npos)
            medians[line.substr(0, tab)] = std::atof(line.c_str() + tab + 1);
    }
    return medians;
}

int measure_goals(const std::string& self) {
    bool met = true;
    for (const auto& [full, limit] : {std::pair(100'000, 2.0), std::pair(1'000'000, 16.0)}) {
        const int count = bench::scaled(full);
        const auto medians =
            medians_of(bench::run_child({self, "--size", std::to_string(count)}).output);
        for (const auto& [what, ms] : medians) {
            const std::string name = "Products " + bench::grouped(count) + ": " + what + " (ms)";
            if (bench::small_run() || what.starts_with("find: until"))
                std::fprintf(stderr, "%s: %.3f\n", name.c_str(), ms);
            else
                met = bench::print_goal(name, ms, limit) && met;
        }
    }
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--size")
        return one_size(argc, argv, std::atoi(argv[2]));
    if (bench::goals_wanted())
        return measure_goals(bench::own_program(argv[0]));
    return one_size(argc, argv, bench::scaled(100'000));
}
