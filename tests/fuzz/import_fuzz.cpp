// The import's read phase on a small source tree made from the input: the
// first two bytes choose the steps, the rest holds the step's source files
// in the table's order, separated by "\n##\n" (the pictures step's part is
// its folder's one picture, 1.jpg). The read phase either plans every chosen
// step or fails with the program's error, and it writes nothing.

#include "fuzz_support.h"

#include "import/import_plan.h"
#include "import/import_steps.h"
#include "store/error.h"

#include <filesystem>

using namespace korvana;
using korvana::test::expect;

namespace {

constexpr std::string_view separator = "\n##\n";

// Files and folders count alike and at any depth, so a folder made on the way shows as well as a
// file.
std::size_t entries_below(const std::string& folder) {
    std::size_t count = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(folder);
         it != std::filesystem::recursive_directory_iterator(); ++it)
        ++count;
    return count;
}

void write_sources(const import_folders& folders, std::string_view sources) {
    const auto& steps = import_steps();
    // There is at least one part, even from an empty input, so the first step always gets its
    // source. With fewer parts than steps the later sources are not written, and the read phase
    // has to cope with that.
    const auto parts = korvana::test::split_parts(sources, separator, steps.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string path = source_path(folders, steps[i]);
        if (steps[i].kind == import_kind::pictures) {
            // The path of the pictures step is a folder, which must exist before its file; the
            // name is simply appended, so the path has to end in a separator.
            std::filesystem::create_directories(path);
            korvana::test::write_input_file(path + "1.jpg", parts[i]);
        } else {
            korvana::test::write_input_file(path, parts[i]);
        }
    }
}

// The plan's writes, the chosen flags and the table of steps share one index, so position i means
// the same step in all three.
void check_plan(const import_plan& plan, const import_folders& folders,
                const import_selection& chosen) {
    const auto& steps = import_steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& writes = plan.writes[i];
        if (!chosen[i] || steps[i].kind == import_kind::pictures) {
            expect(writes.empty(), "a step not chosen and the pictures plan no writes");
            continue;
        }
        // The test for empty comes first, because front() on an empty list is undefined.
        expect(!writes.empty() && writes.front().path == target_path(folders, steps[i]),
               "a chosen step writes its copy first");
        expect(writes.size() == (steps[i].working_copy.empty() ? 1u : 2u),
               "a step with a working copy writes it after the copy");
    }
    // Relies on the welcome step being the first in the table.
    expect(plan.welcome_lines.has_value() == chosen[0], "the welcome step gives the welcome box");
    expect(!import_summary(plan).empty(), "the summary names what is taken over");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvana::test::fuzz_input input(data, size);
    const int mask = input.number(0, 0xFFFF);
    import_selection chosen{};
    // Bit i chooses step i: a mask of 5, binary 101, chooses steps 0 and 2.
    for (std::size_t i = 0; i < chosen.size(); ++i)
        chosen[i] = (mask >> i & 1) != 0;

    // Empties what the previous input left, so each run starts from the same folders.
    const std::string root = korvana::test::scratch_folder();
    const std::string shop = root + "shop/";
    const std::string program = root + "program/";
    std::filesystem::create_directories(root + "source/data");
    std::filesystem::create_directories(shop + "data");
    std::filesystem::create_directories(program);
    // The top bit of the first input byte decides whether the shop already has its picture folder,
    // so the read phase meets both.
    if (mask & 0x8000)
        std::filesystem::create_directories(shop + "data/img");
    const import_folders folders =
        make_import_folders(root + "source/data", shop + "data/", program);
    write_sources(folders, input.rest());
    // Counted once all folders and sources are in place, so a difference at the end can only come
    // from the read phase.
    const std::size_t before = entries_below(shop) + entries_below(program);

    try {
        // A broken check inside aborts and does not throw, so the handler below cannot swallow it.
        // It takes only the program's own error; another exception escapes and ends the run.
        check_plan(read_import(folders, chosen), folders, chosen);
    } catch (const error& e) {
        expect(*e.what() != '\0', "a failed read phase says why");
    }
    // Reached after a plan and after an error alike, so a failed read phase may not leave anything
    // behind either.
    expect(entries_below(shop) + entries_below(program) == before, "the read phase writes nothing");
    return 0;
}
