#pragma once
// Undo and redo of the list operations of both list tabs: each operation runs
// through record_operation, which keeps what it changed as one step of the
// tab's history.

#include "catalogue/list_history.h"
#include "tabs/list_tab_ops.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace korvana {

enum class list_operation { create, edit, remove, up, down };

// Runs `operation` on `list` and records what it changed, also when it fails
// halfway; nothing changed: no step. The step holds only the entries the
// kind of operation reaches (the selected one, its neighbour, an appended
// one) and the pictures it changed, so it costs what it changes. `moved` is
// the list of products a renumbered category takes along.
void record_operation(const catalogue_list& list, list_history& history, list_operation kind,
                      const std::function<void()>& operation,
                      const catalogue_list* moved = nullptr);

// One step for an operation on many entries: it may replace the entries
// `touched` (indexes before it) in place and append entries at the end.
// `what` names it in the menu ("Rückgängig: " + what), code-page text. The
// selection after it is the entry to select on redo. `moved` is another list
// the operation may change in the same step (the categories a table of
// products creates).
void record_entries_operation(const catalogue_list& list, list_history& history,
                              const std::string& what, std::vector<int> touched,
                              const std::function<void()>& operation,
                              const catalogue_list* moved = nullptr);

enum class step_result {
    none,    // nothing to undo or redo
    done,    // applied; the affected entry is selected
    refused, // the lists were changed apart from the history; nothing applied
};

struct step_outcome {
    step_result result = step_result::none;
    // The products that came back without their picture: a save moved it
    // into a backup set that is gone.
    std::vector<std::string> lost_pictures;
};

// A product the step brings back gets the picture it had then; one that a
// save has moved away since waits again, taken from its backup set.
step_outcome undo_step(const catalogue_list& list, list_history& history,
                       const catalogue_list* moved = nullptr);
step_outcome redo_step(const catalogue_list& list, list_history& history,
                       const catalogue_list* moved = nullptr);

// "Rückgängig: Löschen von 101 Kerze", or "Rückgängig" with nothing to
// undo; "Rückgängig: nichts mehr (ältere Schritte sind verworfen)" when the
// history's budget let the older steps go.
QString undo_caption(const list_history& history);
QString redo_caption(const list_history& history);
// The warning after a refused step.
QString refused_step_warning();

// Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo while `page` is shown.
void connect_undo_keys(QWidget& page, const std::function<void()>& undo,
                       const std::function<void()>& redo);

} // namespace korvana
