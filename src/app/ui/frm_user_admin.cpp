/*
 * Edits the model's users through the master data module's ModellUser data set. A grid, two line
 * edits, a radio group and a navigator all follow its current row. The grid lists USRNAME; the
 * edits write USRNAME and ROLESTRING, and the radio group writes the access level into ADMINR. A
 * login below admin level gets a disabled access group and a navigator that can only move and
 * refresh. OK posts pending edits before closing, while any rejection cancels them.
 */
#include "app/ui/frm_user_admin.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/data_modules.h"
#include "app/ib_master_dm.h"
#include "catalog/ui/data_set_navigator.h"
#include "catalog/ui/dialog_parts.h"
#include "catalog/ui/message_boxes.h"
#include "catalog/ui/data_set_grid.h"
#include "catalog/ui/field_binding.h"

namespace app::ui {

using catalog::ui::showError;
using catalog::ui::showMessage;
using catalog::ui::makeButton;
using catalog::ui::buttonRow;
using catalog::ui::DataSetNavigator;

using catalog::ui::Access;

TFrmUserAdmin::TFrmUserAdmin(QWidget* parent) : QDialog(parent) {
    setObjectName("FrmUserAdmin");
    setWindowTitle("User");
    app::TIbMasterDM& m = *app::IbMasterDM;
    db::DataSet& users = m.ModellUser;

    auto* grid = new catalog::ui::DataSetGrid(this);
    grid->setObjectName("UserGrid");
    grid->bind(users, {{"USRNAME", "User", {}}});
    grid->horizontalHeader()->setStretchLastSection(true);

    auto* nameEdit = new QLineEdit(this);
    nameEdit->setObjectName("UsrNameEdit");
    catalog::ui::bindText(nameEdit, users, "USRNAME", Access::Editable);
    auto* roleEdit = new QLineEdit(this);
    roleEdit->setObjectName("RoleStringEdit");
    catalog::ui::bindText(roleEdit, users, "ROLESTRING", Access::Editable);

    accessGroup_ = new QGroupBox("Access Control", this);
    accessGroup_->setObjectName("MdAdminCheck");
    auto* levels = new QButtonGroup(accessGroup_);
    auto* levelLayout = new QVBoxLayout(accessGroup_);
    // Each radio button's id is the access level itself, so the selected id is what goes into
    // ADMINR.
    const std::pair<const char*, int> items[] = {{"Admin", alAdmin}, {"Normal", alNormal}, {"Read only", alReadOnly}};
    for (const auto& [caption, level] : items) {
        auto* b = new QRadioButton(caption, accessGroup_);
        levels->addButton(b, level);
        levelLayout->addWidget(b);
    }
    // Reading converts ADMINR to int with -1 as the fallback; writing stores the checked button's
    // id as a Value.
    catalog::ui::bindRadio(
        levels, users, "ADMINR", [](const db::Value& v) { return static_cast<int>(v.asIntOr(-1)); },
        [](int id) { return db::Value(id); });

    navigator_ = new DataSetNavigator(users, this);
    navigator_->setObjectName("UsrNav");
    // Only an administrator of the model changes who may work on it.
    if (m.Login.accessLevel < alAdmin) {
        accessGroup_->setEnabled(false);
        // Without insert, delete, edit or post buttons, a non-admin can only browse the list.
        navigator_->setVisibleButtons({DataSetNavigator::First, DataSetNavigator::Prior, DataSetNavigator::Next,
                                       DataSetNavigator::Last, DataSetNavigator::Refresh});
    }

    auto* form = new QFormLayout;
    form->addRow("Username", nameEdit);
    form->addRow("Connect with Role", roleEdit);
    form->addRow(accessGroup_);

    auto* ok = makeButton("OkBtn", "OK", this);
    auto* help = makeButton("HelpBtn", "Help", this);

    auto* body = new QHBoxLayout;
    body->addWidget(grid, 1);
    body->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(navigator_);
    layout->addLayout(buttonRow({}, {ok, help}));

    connect(ok, &QPushButton::clicked, this, [this, &users] {
        // A row still being edited is posted, so that nothing typed is lost.
        try {
            // If the post throws, the error is shown and the dialog stays open with the edits
            // still pending.
            users.post();
            accept();
        } catch (const std::exception& e) {
            showError(this, e);
        }
    });
    // Escape, Cancel or closing the window all emit rejected, which discards unposted edits.
    connect(this, &QDialog::rejected, this, [&users] { users.cancel(); });
    connect(help, &QPushButton::clicked, this, [this] {
        showMessage(this, "Admin may change everything, Normal works on the model, Read only only looks.");
    });
}

}  // namespace app::ui
