#pragma once
// The import in two phases: every chosen file is read and read back first,
// and only when all of them succeed is anything written.

#include "import/import_steps.h"
#include "store/backup_sets.h"
#include "store/line_list.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvana {

struct planned_write {
    std::string path;
    line_list lines;
};

struct planned_picture {
    std::string path;
    std::string bytes;
};

struct import_plan {
    // Per step of the table, its writes in order: the copy, then the working
    // copy. None for a step that was not chosen, nor for the pictures step.
    std::array<std::vector<planned_write>, import_step_count> writes;
    // The product pictures to copy, when that step was chosen.
    std::vector<planned_picture> pictures;
    // The new lines of the welcome box, when the welcome step was chosen.
    std::optional<std::vector<std::string>> welcome_lines;
    // The source files read as UTF-8 and converted to the code page.
    std::vector<std::string> converted;
};

// Loads every chosen source file, reads it back (welcome text, records, page
// body) and checks that each target's folder exists; writes nothing. A source
// that is valid UTF-8 with multi-byte sequences is converted to the code page
// first; any other is taken as code-page text. The
// first failure ends it with its error, which names the file: the file-open
// error of a source, the format error of a source of the wrong shape, or the
// file-create error of a target whose folder is missing.
import_plan read_import(const import_folders& folders, const import_selection& chosen);

// What the import takes over, for the box at its end (UTF-8): the records,
// texts and pictures, and the files converted from UTF-8.
std::string import_summary(const import_plan& plan);

// Called with the step's progress position (10 to 100) after each step.
using import_progress = std::function<void(int position)>;

// Writes the plan as one save, its files in the table's order, with a backup
// set of what it replaces: a failure leaves every file as it was. Then
// reports the position of every step, chosen or not.
void write_import(const import_plan& plan, const backup_places& places,
                  const import_progress& progress);

// read_import, then write_import. Gives the new welcome box lines when the
// welcome step was chosen.
std::optional<std::vector<std::string>> import_shop_files(const import_folders& folders,
                                                          const import_selection& chosen,
                                                          const import_progress& progress);

} // namespace korvana
