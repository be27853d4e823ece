/*
 * A modal dialog over the data module's ModellChangen change log. A grid shows the log's records
 * and a radio group picks the undo mode. Each side button either forwards to a method of
 * IbMasterDM (undo, script generation, clearing) or opens a memo window on a field of the current
 * record. Errors from those calls are shown in message boxes instead of being passed on. UndoDlg
 * wraps the dialog between FreezePage and UnfreezePage for idRelations.
 */
#include "app/ui/undo_formular.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/data_modules.h"
#include "app/change_log.h"
#include "app/ib_master_dm.h"
#include "catalog/ui/dialog_parts.h"
#include "app/ui/frm_expand_memo.h"
#include "catalog/ui/message_boxes.h"
#include "catalog/ui/data_set_grid.h"
#include "db/data_set.h"

namespace app::ui {

using catalog::ui::q;
using catalog::ui::showError;
using catalog::ui::showMessage;
using catalog::ui::askYesNo;
using catalog::ui::makeButton;
using catalog::ui::buttonRow;

TUndoFormular::TUndoFormular(QWidget* parent) : QDialog(parent) {
    setObjectName("UndoFormular");
    setWindowTitle("Undo Database Action on the active Modell");
    setModal(true);
    // All data goes through the global IbMasterDM, which is dereferenced here and so has to exist
    // before the dialog is built.
    TIbMasterDM& dm = *IbMasterDM;

    grid_ = new catalog::ui::DataSetGrid(this);
    grid_->setObjectName("ChangeGrid");
    // The grid has three columns. The action column turns the stored integer code into a label
    // with ActionLabel, and a NULL code shows as an empty cell.
    grid_->bind(dm.ModellChangen,
                {{"AENDERUNG", "Time", {}},
                 {"TABELLE_REL", "Object", {}},
                 {"AKTION", "Action", [](const db::Value& v) {
                      return v.isNull() ? QString() : q(ActionLabel(static_cast<int>(v.asInt())));
                  }}});
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 170);
    grid_->setColumnWidth(1, 170);

    auto* options = new QGroupBox("Undo Options", this);
    options->setObjectName("UndoOption");
    undoOption_ = new QButtonGroup(options);
    auto* optionLayout = new QVBoxLayout(options);
    const char* captions[] = {"Undo nothing", "Undo up to current", "Undo current"};
    // Each button's id equals its loop index, and undoMode() returns that id through checkedId(),
    // so the order of the captions fixes the meaning of modes 0 to 2.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(captions[i], options);
        b->setObjectName(QString("UndoOption%1").arg(i));
        undoOption_->addButton(b, i);
        optionLayout->addWidget(b);
    }
    // Mode 1, "Undo up to current", is checked at the start; in an exclusive group some mode stays
    // checked from then on.
    undoOption_->button(1)->setChecked(true);

    auto* viewOld = makeButton("Button1", "View Old Sql", this);
    auto* editUndo = makeButton("Button2", "Edit Undo Sql", this);
    auto* undoScript = makeButton("Button3", "Generate Undo Script", this);
    auto* updateScript = makeButton("Button4", "Generate Update Script", this);
    auto* undo = makeButton("Button5", "Undo", this);
    auto* clear = makeButton("Button6", "Clear Undos", this);
    auto* ok = makeButton("BitBtn1", "OK", this);
    auto* help = makeButton("BitBtn3", "Help", this);

    auto* side = new QVBoxLayout;
    side->addWidget(options);
    for (QPushButton* b : {viewOld, editUndo, undoScript, updateScript, undo, clear}) side->addWidget(b);
    side->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(grid_, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttonRow({}, {ok, help}));
    resize(720, 420);

    // The lambdas forward to public methods, so the same actions can also be called directly on
    // the dialog.
    connect(viewOld, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(editUndo, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(undoScript, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(updateScript, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(undo, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(clear, &QPushButton::clicked, this, [this] { Button6Click(); });
    // OK only accepts; UndoDlg reads undoMode() after exec returns.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [this] {
        showMessage(this,
                    "Choose a change and an undo option, then press Undo. The update script repeats every change "
                    "of this revision on another copy of the database; the undo script reverses them.");
    });

    // refresh reloads the log and last makes the newest change the current record, so Undo works
    // on the latest change unless another is selected. On failure the error is shown and the
    // dialog still opens.
    try {
        dm.ModellChangen.refresh();
        dm.ModellChangen.last();
    } catch (const std::exception& e) {
        showError(this, e);
    }
}

int TUndoFormular::undoMode() const { return undoOption_->checkedId(); }

// This views the OLDSQL field of whatever record is current and leaves any checks to
// ViewExpandMemo.
void TUndoFormular::Button1Click() { ViewExpandMemo(IbMasterDM->ModellChangen, "OLDSQL", this); }

void TUndoFormular::Button2Click() {
    db::DataSet& changes = IbMasterDM->ModellChangen;
    // Editing needs an open log and a current record; otherwise the button does nothing.
    if (!changes.isOpen() || changes.currentRow() < 0) return;
    EditExpandMemo(changes, "UNDOSTATEMENT", this);
}

void TUndoFormular::Button3Click() {
    try {
        IbMasterDM->GenerateUndoScript();
    } catch (const std::exception& e) {
        showError(this, e);
    }
}

void TUndoFormular::Button4Click() {
    try {
        IbMasterDM->GenerateUpdateScript();
    } catch (const std::exception& e) {
        showError(this, e);
    }
}

void TUndoFormular::Button5Click() {
    const int mode = undoMode();
    // Nothing is undone for mode 0, or when the log is closed or has no current record.
    if (mode == 0) return;
    db::DataSet& changes = IbMasterDM->ModellChangen;
    if (!changes.isOpen() || changes.currentRow() < 0) return;
    // A failing undo statement only keeps its record; what ended the walk early is worth a word.
    if (IbMasterDM->UndoAction(mode) != 0)
        showMessage(this, "The undo was interrupted; the change log shows what is still to undo.");
}

void TUndoFormular::Button6Click() {
    // A No to the kClearUndosWarning question leaves the log untouched.
    if (!askYesNo(this, kClearUndosWarning, true)) return;
    try {
        IbMasterDM->ClearUndos();
    } catch (const std::exception& e) {
        showError(this, e);
    }
}

void UndoDlg(QWidget* parent) {
    TIbMasterDM& dm = *IbMasterDM;
    // The page is frozen before the dialog is built, so the dialog's refresh of the log happens
    // while the page is frozen.
    dm.FreezePage(idRelations);
    TUndoFormular window(parent);
    // Closing the window without OK, or OK with "Undo nothing", skips UnfreezePage.
    if (window.exec() == QDialog::Accepted && window.undoMode() != 0) dm.UnfreezePage(idRelations);
}

}  // namespace app::ui
