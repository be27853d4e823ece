/*
 * The main window: each tool button calls a handler that runs one operation on the master data
 * module and shows any exception. The central tab holds systemPageCtrl_, whose pages follow
 * kPages: Relations comes from RelationsPage, and each later page comes from the builder one
 * position earlier in its list. User page changes go to SystemPageCtrlChange. JumpPage sets
 * jumping_ around its own switch to suppress that call. Jump selects a target's page and fills the
 * LocateEdit registered for that target.
 */
#include "app/ui/hauptformular.h"

#include <QApplication>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "actions/action_dialogs.h"
#include "actions/ui/sql_edit_frm.h"
#include "app/backup_entry.h"
#include "app/data_modules.h"
#include "app/ib_master_dm.h"
#include "app/ui/catalog_pages.h"
#include "app/ui/frm_login_md.h"
#include "catalog/ui/message_boxes.h"
#include "app/ui/relations_page.h"
#include "app/ui/undo_formular.h"
#include "catalog/ui/locate_edit.h"

namespace app::ui {

using catalog::ui::showError;
using catalog::ui::showMessage;

namespace {

struct PageDef {
    const char* name;
    const char* caption;
};

// The catalog pages in their order; a page is found by its name, the caption is what users see.
constexpr PageDef kPages[] = {{"Relations", "Relations"},
                              {"Views", "Views"},
                              {"Functions", "Functions"},
                              {"Indicies", "Indicies"},
                              {"Procedures", "Procedures"},
                              {"Trigger", "Trigger"},
                              {"Constraints", "Constraints"},
                              {"Users", "Users and Roles"},
                              {"Domains", "Domains, Generators, Exceptions, Dependencies"}};

}  // namespace

THauptformular* Hauptformular = nullptr;

THauptformular::THauptformular(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Hauptformular");
    setWindowTitle("Kestrel");
    resize(808, 608);

    auto* toolBar = addToolBar("Tools");
    toolBar->setObjectName("ToolBar");
    toolBar->setMovable(false);
    auto* openModell = addToolButton("OpenModell", "Open", "Open / Create Model");
    auto* macros = addToolButton("SpeedButton1", "M", "macro manager");
    auto* sqlEdit = addToolButton("SqlEdit", "SQL", "Sql Editor");
    auto* backup = addToolButton("IbBackUpButt", "Backup", "Database backup");
    auto* restore = addToolButton("IbRestoreButt", "Restore", "Database restore");
    auto* undo = addToolButton("UndoButt", "Undo", "Undo / Update functions");
    auto* report = addToolButton("PrintReportButton", "Report", "Database Report");
    auto* about = addToolButton("SpeedButton2", "?", "About");
    // Their windows come with later work.
    for (QToolButton* b : {macros, report}) b->setEnabled(false);
    connect(openModell, &QToolButton::clicked, this, [this] { OpenModellClick(); });
    connect(sqlEdit, &QToolButton::clicked, this, [this] { SqlEditClick(); });
    connect(backup, &QToolButton::clicked, this, [this] { IbBackUpButtClick(); });
    connect(restore, &QToolButton::clicked, this, [this] { IbRestoreButtClick(); });
    connect(undo, &QToolButton::clicked, this, [this] { UndoButtClick(); });
    connect(about, &QToolButton::clicked, this, [this] { AboutClick(); });

    auto* dataPages = new QTabWidget(this);
    dataPages->setObjectName("DataPageControl");
    auto* sysKat = new QWidget(dataPages);
    sysKat->setObjectName("InterBaseSysKat");
    dataPages->addTab(sysKat, "Interbase System Catalog");

    systemPageCtrl_ = new QTabWidget(sysKat);
    systemPageCtrl_->setObjectName("SystemPageCtrl");
    auto* sysLayout = new QVBoxLayout(sysKat);
    sysLayout->setContentsMargins(2, 2, 2, 2);
    sysLayout->addWidget(systemPageCtrl_);

    relationsPage_ = new RelationsPage(this, systemPageCtrl_);
    // The Relations page is index 0 and built by its own class, so the loop below starts at 1.
    relationsPage_->setObjectName(kPages[0].name);
    systemPageCtrl_->addTab(relationsPage_, kPages[0].caption);
    using Builder = QWidget* (*)(THauptformular*, QWidget*);
    // The order must match kPages from index 1. For example, i = 3 calls builders[2],
    // BuildIndiciesPage, and names the page "Indicies".
    const Builder builders[] = {BuildViewsPage, BuildFunctionsPage, BuildIndiciesPage, BuildProceduresPage,
                                BuildTriggerPage, BuildConstraintsPage, BuildUsersPage, BuildDomainsPage};
    for (size_t i = 1; i < std::size(kPages); ++i) {
        QWidget* page = builders[i - 1](this, systemPageCtrl_);
        page->setObjectName(kPages[i].name);
        systemPageCtrl_->addTab(page, kPages[i].caption);
    }
    systemPageCtrl_->setCurrentIndex(0);
    setCentralWidget(dataPages);
    connect(systemPageCtrl_, &QTabWidget::currentChanged, this, [this](int index) {
        // Page switches made by JumpPage are ignored here; only user switches reach the page
        // change logic.
        if (!jumping_) SystemPageCtrlChange(index);
    });

    // CheckLogIn is the default login; OpenModellClick calls whatever showLogin holds.
    showLogin = [] { return CheckLogIn(); };
}

QToolButton* THauptformular::addToolButton(const char* name, const QString& text, const char* hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Finds the tool bar by its object name, so it must be created before any tool button is
    // added.
    findChild<QToolBar*>("ToolBar")->addWidget(b);
    return b;
}

void THauptformular::OpenModellClick() {
    try {
        // Cancelled, the login leaves the model that was open, open, every page on its row.
        if (!app::IbMasterDM->LoginAgain(showLogin)) return;
        // The catalog is reopened only after the login returned true.
        app::IbMasterDM->OpenAllIntrb();
    } catch (const std::exception& e) {
        showError(this, e);
    }
}

void THauptformular::SqlEditClick() {
    db::StatementList lines;
    // A cancelled editor runs nothing.
    if (actions::ui::EditSql(lines, this) == actions::kEditSqlCancel) return;
    try {
        app::TIbMasterDM& dm = *app::IbMasterDM;
        // A nonzero result from Compile is a script failure; its text comes from LastScriptError.
        if (dm.Compile(lines, false, false, false) != 0)
            showMessage(this, app::ScriptFailureText(dm.LastScriptError));
    } catch (const std::exception& e) {
        showError(this, e);
    }
}

void THauptformular::IbBackUpButtClick() {
    try {
        // Only NotAvailable produces a message; other outcomes are silent here.
        if (app::DatabaseBackup(*app::IbMasterDM) == app::ToolOutcome::NotAvailable)
            showMessage(this, app::kBackupNotAvailable);
    } catch (const std::exception& e) {
        showError(this, e);
    }
}

void THauptformular::IbRestoreButtClick() {
    try {
        if (app::DatabaseRestore(*app::IbMasterDM) == app::ToolOutcome::NotAvailable)
            showMessage(this, app::kBackupNotAvailable);
    } catch (const std::exception& e) {
        showError(this, e);
    }
}

void THauptformular::UndoButtClick() {
    try {
        UndoDlg(this);
    } catch (const std::exception& e) {
        showError(this, e);
    }
}

void THauptformular::JumpPage(const QString& name) {
    // This is a linear search by object name, not caption; an unknown name leaves the current page
    // unchanged.
    for (int i = 0; i < systemPageCtrl_->count(); ++i) {
        if (systemPageCtrl_->widget(i)->objectName() == name) {
            // currentChanged is emitted inside setCurrentIndex, so the flag must be set before the
            // call and cleared after it.
            jumping_ = true;
            systemPageCtrl_->setCurrentIndex(i);
            jumping_ = false;
            return;
        }
    }
}

void THauptformular::Jump(app::JumpTarget target, const std::string& name) {
    // An empty name, or a target with no page name, stops before anything changes.
    if (name.empty()) return;
    const std::string page = app::JumpPageName(target);
    if (page.empty()) return;
    JumpPage(QString::fromStdString(page));
    auto it = locates_.find(target);
    // A target without a registered locate field only switches the page.
    if (it == locates_.end()) return;
    QString text = QString::fromStdString(name);
    // For targets where JumpUpperCases holds, "rdb$pages" is searched as "RDB$PAGES".
    if (app::JumpUpperCases(target)) text = text.toUpper();
    it->second->setTextAndLocate(text);
}

// Registering the same target again replaces the earlier field.
void THauptformular::registerLocate(app::JumpTarget target, catalog::ui::LocateEdit* edit) { locates_[target] = edit; }

void THauptformular::SystemPageCtrlChange(int index) {
    try {
        // Pages are identified by object name, so the Users page passes "Users" rather than its
        // caption "Users and Roles".
        app::ApplyPageChange(*app::IbMasterDM, systemPageCtrl_->widget(index)->objectName().toStdString());
    } catch (const std::exception& e) {
        showError(this, e);
    }
}

void THauptformular::AboutClick() {
    QMessageBox box(QMessageBox::Information, "About Kestrel",
                    QString("Kestrel %1\nAdministration of Firebird and InterBase databases.").arg(KESTREL_VERSION),
                    QMessageBox::Ok, this);
    box.setObjectName("AboutBox");
    box.exec();
}

}  // namespace app::ui
