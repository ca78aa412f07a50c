// The list buttons of the Categories tab on 100,000 entries, through the real
// window (offscreen): Up, Down, Delete, an edit through the category dialog
// and Save. Each measured operation includes the repaint of the list that
// follows it.

#include "bench_folder.h"
#include "bench_size.h"
#include "counting_platform.h"
#include "dialogs/categorie_form.h"
#include "main_form.h"
#include "secondary_windows.h"
#include "widgets/list_box_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace korvana;

const int entry_count = bench::scaled(100'000);

// A box would wait for a user: count it and go on.
using korvana::bench::counting_platform;

using korvana::bench::write_file;

// A program folder with 100,000 categories and a shop data folder beside it.
struct bench_folders : bench::bench_shop {
    bench_folders() : bench_shop("korvana-list-bench-") {
        std::string categories;
        for (int i = 0; i < entry_count; ++i)
            categories += std::to_string(i) +
                          "|Gartenm\xF6"
                          "bel & Zubeh\xF6r " +
                          std::to_string(i % 97) + "\r\n";
        write_file(program_dir + "categories.dat", categories);
        write_file(program_dir + "products.dat", "");
    }
};

counting_platform* ui;
bench_folders* folders;
Tmain_form* form;

void settle() {
    QCoreApplication::processEvents();
}

void press(QPushButton* button) {
    button->click();
    settle();
}

void select_entry(int i) {
    form->listbox_categories->select(i);
    settle();
}

// A benchmark that did not do what it measures is reported and fails the run.
bool failed = false;

void fail(benchmark::State& state, const char* why) {
    failed = true;
    state.SkipWithError(why);
}

void check_count(benchmark::State& state) {
    if (form->listbox_categories->count() != form->category_lines.count() || ui->boxes != 0)
        fail(state, "lists out of step or a box was shown");
}

// One move timed, the move back untimed, so every press moves the entry.
void time_move(benchmark::State& state, QPushButton* timed, QPushButton* back) {
    select_entry(entry_count / 2);
    for (auto _ : state) {
        press(timed);
        state.PauseTiming();
        press(back);
        state.ResumeTiming();
    }
    if (form->listbox_categories->selected() != entry_count / 2)
        fail(state, "the selection did not follow");
    check_count(state);
}

void BM_up(benchmark::State& state) {
    time_move(state, form->button_categories_up, form->button_categories_down);
}

void BM_down(benchmark::State& state) {
    time_move(state, form->button_categories_down, form->button_categories_up);
}

// Deletes the first entry (the most to move up) and puts it back at the end,
// outside the time.
void BM_delete_first(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        select_entry(0);
        const std::string record(form->category_lines.get(0));
        const std::string list_line = form->listbox_categories->get(0);
        state.ResumeTiming();
        press(form->button_categories_delete);
        state.PauseTiming();
        form->category_lines.add(record);
        form->listbox_categories->add(list_line);
        settle();
        state.ResumeTiming();
    }
    check_count(state);
}

// Opens the middle entry for editing, types into the name and clicks
// "Kategorie editieren"; the dialog's opening and closing are included.
void BM_edit(benchmark::State& state) {
    Tcategorie_form& dialog = *form->categorie_form;
    select_entry(entry_count / 2);
    int n = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("Neuer Name %1").arg(++n);
        QTimer::singleShot(0, &dialog, [&dialog, name] {
            dialog.edit_name->setText(name);
            dialog.button_edit->click();
        });
        press(form->button_categories_edit);
    }
    if (form->listbox_categories->selected() != entry_count / 2 ||
        form->category_lines.get(entry_count / 2).find("Neuer Name") == std::string::npos)
        fail(state, "the edit did not arrive");
    check_count(state);
}

void BM_save(benchmark::State& state) {
    for (auto _ : state)
        press(form->button_categories_save);
    if (fs::file_size(folders->data_dir + "categories.js") < std::uintmax_t{30} * entry_count)
        fail(state, "categories.js was not written");
    check_count(state);
}

BENCHMARK(BM_up)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_down)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_delete_first)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_edit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_save)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    bench_folders bench_data;
    counting_platform counting;
    folders = &bench_data;
    ui = &counting;
    auto main_form = std::make_unique<Tmain_form>(counting, bench_data.program_dir);
    form = main_form.get();
    create_secondary_windows(counting, *form);
    form->show();
    form->pagecontrol->setCurrentWidget(form->page_categories); // runs the tab-change check
    settle();
    if (form->listbox_categories->count() != entry_count || counting.boxes != 0) {
        std::fprintf(stderr, "the Categories tab did not open with %d entries\n", entry_count);
        return 1;
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    main_form.reset();
    return failed || counting.boxes != 0 ? 1 : 0;
}
