/*
 * Builds the catalog pages as Qt widget trees. Each Build function binds labelled text fields,
 * memos, grids, radio groups, check boxes and combos to datasets of one global data module through
 * the page_parts helpers, and adds jump buttons that carry a name to another page. It also
 * registers the page's locate field with the THauptformular so that jumps to its JumpTarget land
 * there. Most pages are assembled by listAndDetails, which sets the object name that JumpPageName
 * returns and PageChangeFor matches. The data modules must exist first, since each function
 * dereferences its module pointer at once.
 */
#include "app/ui/catalog_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include "actions/udf_actions.h"
#include "actions/ui/frm_register_udf.h"
#include "app/data_modules.h"
#include "app/ib_master_dm.h"
#include "app/navigation.h"
#include "app/ui/frm_expand_memo.h"
#include "app/ui/hauptformular.h"
#include "catalog/ui/message_boxes.h"
#include "app/ui/page_parts.h"
#include "catalog/code_tables.h"
#include "catalog/constraints_dm.h"
#include "catalog/dependencies_dm.h"
#include "catalog/field_type_row.h"
#include "catalog/functions_dm.h"
#include "catalog/indexes_dm.h"
#include "catalog/mixed_dm.h"
#include "catalog/procedures_dm.h"
#include "catalog/trigger_dm.h"
#include "catalog/ui/data_set_grid.h"
#include "catalog/ui/locate_edit.h"
#include "catalog/user_data_dm.h"
#include "catalog/views_dm.h"
#include "db/data_set.h"
#include "reverse/reverse_engineering.h"

namespace app::ui {

using catalog::ui::q;

namespace codes = catalog::codes;
using app::JumpTarget;

namespace {

// NULL reads as false for all three tests, so a check box bound to a NULL flag shows unchecked.
// nonZero accepts any non-zero value, such as 2 or -1, while isOne accepts only 1.
bool isOne(const db::Value& v) { return !v.isNull() && v.asInt() == 1; }
bool isZero(const db::Value& v) { return !v.isNull() && v.asInt() == 0; }
bool nonZero(const db::Value& v) { return !v.isNull() && v.asInt() != 0; }

// One label per entry of codes::FieldTypes, in that order, worded for the page given by where. The
// radio groups and the domain combo below take their items from it.
std::vector<std::string> typeLabels(codes::TypeLabel where) {
    std::vector<std::string> out;
    for (const auto& t : codes::FieldTypes()) out.push_back(codes::FieldTypeLabel(t.code, where));
    return out;
}

// The button of a two-button group whose stored codes are 0 and 1; none for any other code or NULL.
int zeroOrOne(const db::Value& v) {
    // NULL is read as -1 and then falls to the no-button result, like any other code. For example,
    // 1 gives button 1, while 2 and NULL both give -1.
    const std::int64_t code = v.asIntOr(-1);
    return code == 0 || code == 1 ? static_cast<int>(code) : -1;
}

// NULL becomes -1 before FieldTypeButton chooses the button for the stored type code. The same
// function serves every page's field type group.
int typeButton(const db::Value& v) { return codes::FieldTypeButton(static_cast<int>(v.asIntOr(-1))); }

// A page: a locate field and list on the left, the details (scrolling) on the right.
QWidget* listAndDetails(QWidget* parent, const char* pageName, catalog::ui::LocateEdit* locate,
                        catalog::ui::DataSetGrid* list, QWidget* details) {
    // locate, list and details arrive without a parent and are adopted here. The first two go to
    // left through setParent, and details goes to the scroll area through setWidget, so the page
    // owns everything it shows.
    auto* page = new QWidget(parent);
    // The object name is the page name that JumpPageName returns and PageChangeFor compares, so
    // the strings passed here must stay spelled exactly like those.
    page->setObjectName(pageName);
    auto* left = new QWidget(page);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(locate);
    leftLayout->addWidget(list, 1);
    locate->setParent(left);
    list->setParent(left);
    auto* scroll = new QScrollArea(page);
    // With setWidgetResizable the details follow the size of the visible area instead of keeping
    // their own size, and scrolling starts only when they need more room.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(details);
    auto* splitter = new QSplitter(page);
    splitter->addWidget(left);
    splitter->addWidget(scroll);
    // Extra width goes to the details pane. The 190 and 610 pixels are only the starting split,
    // which the user can drag.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({190, 610});
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(splitter);
    return page;
}

QGroupBox* group(const QString& caption, QWidget* parent) {
    auto* g = new QGroupBox(caption, parent);
    return g;
}

}  // namespace

QWidget* BuildViewsPage(THauptformular* w, QWidget* parent) {
    // A reference into the global module. The bound widgets and the lambdas below keep using the
    // module after this function returns.
    catalog::TViewsDM& dm = *app::ViewsDM;
    // d has no parent until listAndDetails hands it to the page's scroll area.
    auto* d = new QWidget;
    auto* form = new QFormLayout;
    form->addRow("View Name", boundText("ViewNameEdit", dm.View, "RDB$VIEW_NAME", d));
    // A grid column is given as data field, caption and a decoder slot, left empty here. The same
    // pattern repeats on every page.
    form->addRow(boundGrid("ViewRelationsGrid", dm.View, {{"RDB$RELATION_NAME", "Relation", {}}, {"RDB$CONTEXT_NAME", "Context", {}}}, d));
    // The jump takes the current ViewRelationInf row's RDB$OWNER_NAME to the User target, whose
    // locate field BuildUsersPage registers.
    form->addRow("Owner", withButton(boundText("ViewOwnerEdit", dm.ViewRelationInf, "RDB$OWNER_NAME", d),
                                     jumpButton("ViewOwnerJumpBtn", w, JumpTarget::User, dm.ViewRelationInf, "RDB$OWNER_NAME", d)));
    form->addRow("Description", withButton(boundMemo("ViewDescription", dm.ViewRelationInf, "RDB$DESCRIPTION", d),
                                           expandButton("ViewExpandBtn", d, [d, &dm] {
                                               // Opens the current ViewRelationInf description in a
                                               // larger editor parented to d. The description memo
                                               // itself stays bound to the same field.
                                               EditExpandMemo(dm.ViewRelationInf, "RDB$DESCRIPTION", d);
                                           })));
    form->addRow("Source", boundMemo("ViewSource", dm.ViewRelationInf, "RDB$VIEW_SOURCE", d, 90));
    form->addRow(boundGrid("ViewFieldsGrid", dm.ViewFields, {{"RDB$FIELD_NAME", "Field", {}}, {"RDB$BASE_FIELD", "base Field", {}}}, d));
    // The domain of the current view field comes from ViewFields and jumps to the Domain target,
    // which is registered on the Domains page.
    form->addRow("Domain", withButton(boundText("ViewFieldDomain", dm.ViewFields, "RDB$FIELD_SOURCE", d),
                                      jumpButton("ViewDomainJumpBtn", w, JumpTarget::Domain, dm.ViewFields, "RDB$FIELD_SOURCE", d)));
    form->addRow(boundRadio("ViewFieldTypeGroup", "Field Type", typeLabels(codes::TypeLabel::RelationPage), 4, dm.ViewFieldInf,
                            "RDB$FIELD_TYPE", typeButton, d));
    // The sub type button ignores the value passed in and reads the whole ViewFieldInf row through
    // FieldTypeInfoOf, because which sub type label applies depends on the field type as well as
    // on RDB$FIELD_SUB_TYPE.
    form->addRow(boundRadio("ViewSubTypeGroup", "Sub Type", codes::BlobSubTypeButtons(codes::SubTypeLabel::RelationPage), 5,
                            dm.ViewFieldInf, "RDB$FIELD_SUB_TYPE",
                            [&info = dm.ViewFieldInf](const db::Value&) {
                                return codes::FieldSubTypeButton(catalog::FieldTypeInfoOf(info), codes::SubTypeLabel::RelationPage);
                            }, d));
    // Length and scale share one form row, both read from ViewFieldInf, the dataset that also
    // drives the type groups above.
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(new QLabel("Length", d));
    sizes->addWidget(boundText("ViewFieldLength", dm.ViewFieldInf, "RDB$FIELD_LENGTH", d));
    sizes->addWidget(new QLabel("Scale", d));
    sizes->addWidget(boundText("ViewFieldScale", dm.ViewFieldInf, "RDB$FIELD_SCALE", d));
    form->addRow(sizes);
    auto* layout = new QVBoxLayout(d);
    layout->addLayout(form);
    layout->addWidget(buttonGrid({{"NewViewBtn", "New"}, {"DeleteViewBtn", "Delete"}, {"ViewGrantsUserBtn", "Grants to User"},
                                  {"ViewGrantsRoleBtn", "Grants to Role"}}, d));
    // Created without a parent and registered before listAndDetails adopts it, so View jumps fill
    // this field and locate within the Views list.
    auto* locate = locateEdit("ViewLocate", dm.Views, "RDB$VIEW_NAME", nullptr);
    w->registerLocate(JumpTarget::View, locate);
    return listAndDetails(parent, "Views", locate, boundGrid("ViewsGrid", dm.Views, {{"RDB$VIEW_NAME", "View", {}}}, nullptr), d);
}

// No JumpTarget names functions, so this page registers no locate field with the THauptformular,
// and its locate field only searches the list.
QWidget* BuildFunctionsPage(THauptformular*, QWidget* parent) {
    catalog::TFunctionsDM& dm = *app::FunctionsDM;
    auto* d = new QWidget;
    auto* functions = group("Functions", d);
    auto* f = new QFormLayout(functions);
    f->addRow("Name of Function", boundText("FunctionNameEdit", dm.Functions, "RDB$FUNCTION_NAME", functions));
    f->addRow("Alternate Name of Function", boundText("FunctionQueryNameEdit", dm.Functions, "RDB$QUERY_NAME", functions));
    f->addRow("Module Name", boundText("FunctionModuleNameEdit", dm.Functions, "RDB$MODULE_NAME", functions));
    f->addRow("Entry Point", boundText("FunctionEntryEdit", dm.Functions, "RDB$ENTRYPOINT", functions));
    f->addRow("Description", withButton(boundMemo("FunctionDescription", dm.Functions, "RDB$DESCRIPTION", functions),
                                        expandButton("FunctionExpandBtn", functions, [functions, &dm] {
                                            EditExpandMemo(dm.Functions, "RDB$DESCRIPTION", functions);
                                        })));
    auto* args = group("Arguments", d);
    auto* a = new QFormLayout(args);
    a->addRow(boundGrid("FunctionArgumentsGrid", dm.FunctionArguments, {{"RDB$ARGUMENT_POSITION", "Argument", {}}}, args));
    // Mechanism shows two buttons, for stored codes 0 and 1 in that order. zeroOrOne leaves both
    // unset for NULL or any other code, such as 2.
    a->addRow(boundRadio("MechanismGroup", "Mechanism", {codes::MechanismLabel(0), codes::MechanismLabel(1)}, 2,
                         dm.FunctionArguments, "RDB$MECHANISM", zeroOrOne, args));
    // Argument types use the same label wording as the Domains page and read RDB$FIELD_TYPE
    // straight from the FunctionArguments row.
    a->addRow(boundRadio("ArgumentTypeGroup", "Field Type", typeLabels(codes::TypeLabel::ArgumentOrDomain), 2,
                         dm.FunctionArguments, "RDB$FIELD_TYPE", typeButton, args));
    a->addRow("Field Position", boundText("ArgumentPositionEdit", dm.FunctionArguments, "RDB$ARGUMENT_POSITION", args));
    a->addRow("Field Scale", boundText("ArgumentScaleEdit", dm.FunctionArguments, "RDB$FIELD_SCALE", args));
    a->addRow("Field Length", boundText("ArgumentLengthEdit", dm.FunctionArguments, "RDB$FIELD_LENGTH", args));
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(functions);
    layout->addWidget(args);
    auto* buttons = buttonGrid({{"RegisterUDFBtn", "Register UDF"}, {"DropUdfBtn", "Drop Udf"}}, d);
    layout->addWidget(buttons);
    // The buttons are found by the object names handed to buttonGrid just above. Renaming one
    // there without changing it here makes findChild return null.
    auto* registerBtn = buttons->findChild<QPushButton*>("RegisterUDFBtn");
    auto* dropBtn = buttons->findChild<QPushButton*>("DropUdfBtn");
    registerBtn->setEnabled(true);
    dropBtn->setEnabled(true);
    registerBtn->setToolTip("Declare an external function that a library module implements");
    dropBtn->setToolTip("Drop the current external function (the change log keeps its declaration for an undo)");
    // Failed scripts end silently, as every catalog action's do; other failures are shown.
    QObject::connect(registerBtn, &QPushButton::clicked, d, [d] {
        try {
            actions::ui::UiUdfDialogs dialogs(d);
            actions::RegisterUdf(*app::IbMasterDM, dialogs);
        } catch (const std::exception& e) {
            catalog::ui::showError(d, e);
        }
    });
    QObject::connect(dropBtn, &QPushButton::clicked, d, [d] {
        try {
            // DropUdf receives the master data module and reverse::ReverseUDF and needs no dialog
            // object. Any std::exception is shown with d as the parent.
            actions::DropUdf(*app::IbMasterDM, reverse::ReverseUDF);
        } catch (const std::exception& e) {
            catalog::ui::showError(d, e);
        }
    });
    return listAndDetails(parent, "Functions", locateEdit("FunctionLocate", dm.Functions, "RDB$FUNCTION_NAME", nullptr),
                          boundGrid("FunctionsGrid", dm.Functions, {{"RDB$FUNCTION_NAME", "Function", {}}}, nullptr), d);
}

QWidget* BuildIndiciesPage(THauptformular* w, QWidget* parent) {
    catalog::TIndexesDM& dm = *app::IndexesDM;
    auto* d = new QWidget;
    // Created before the details because the foreign key button below captures this locate field.
    auto* locate = locateEdit("IndexLocate", dm.Indexes, "RDB$INDEX_NAME", nullptr);
    auto* indices = group("Indicies", d);
    auto* f = new QFormLayout(indices);
    f->addRow("Name of Index", boundText("IndexNameField", dm.Indexes, "RDB$INDEX_NAME", indices));
    f->addRow("Name of the related Table",
              withButton(boundText("IndexTableEdit", dm.Indexes, "RDB$RELATION_NAME", indices),
                         jumpButton("IndexTableJumpBtn", w, JumpTarget::Relation, dm.Indexes, "RDB$RELATION_NAME", indices)));
    auto* refKey = new QPushButton("Jump", indices);
    refKey->setObjectName("IndexForeignKeyJumpBtn");
    // Does nothing while Indexes is closed. Otherwise the current row's RDB$FOREIGN_KEY is typed
    // into this page's own locate field, which moves the list to that index without leaving the
    // page.
    QObject::connect(refKey, &QPushButton::clicked, indices, [locate, &dm] {
        // The referenced index is on this very page.
        if (dm.Indexes.isOpen()) locate->setTextAndLocate(QString::fromStdString(dm.Indexes.text("RDB$FOREIGN_KEY")));
    });
    f->addRow("Name of the Primary Key wich is referenced by",
              withButton(boundText("IndexForeignKeyEdit", dm.Indexes, "RDB$FOREIGN_KEY", indices), refKey));
    f->addRow("Index Source (SQL)", boundMemo("IndexSourceMemo", dm.Indexes, "RDB$EXPRESSION_SOURCE", indices));
    f->addRow("Description", withButton(boundMemo("IndexDescriptionMemo", dm.Indexes, "RDB$DESCRIPTION", indices),
                                        expandButton("IndexPageExpandBtn", indices, [indices, &dm] { EditIndexMemo(dm.Indexes, indices); })));
    auto* info = group("Index Information", d);
    auto* i = new QHBoxLayout(info);
    // Unique and inactive are checked only for a stored 1, and System defined for any non-zero
    // flag. A NULL flag leaves all three unchecked.
    i->addWidget(boundCheck("IndexPageUnique", "Unique Index", dm.Indexes, "RDB$UNIQUE_FLAG", isOne, info));
    i->addWidget(boundCheck("IndexPageInactive", "Index inactive", dm.Indexes, "RDB$INDEX_INACTIVE", isOne, info));
    i->addWidget(boundCheck("IndexPageSystem", "System defined", dm.Indexes, "RDB$SYSTEM_FLAG", nonZero, info));
    auto* fields = group("Index Fields", d);
    (new QVBoxLayout(fields))
        ->addWidget(boundGrid("IndexSegmentsGrid", dm.IndexSegments,
                              {{"RDB$FIELD_NAME", "Field", {}}, {"RDB$FIELD_POSITION", "Position", {}}}, fields));
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(indices);
    layout->addWidget(info);
    // Stretch 1 gives the fields group whatever height the two upper groups leave over.
    layout->addWidget(fields, 1);
    w->registerLocate(JumpTarget::Index, locate);
    // Registered for Index jumps, which DependencyJump produces for an index on the depended-on
    // side of a dependency.
    return listAndDetails(parent, "Indicies", locate, boundGrid("IndexesGrid", dm.Indexes, {{"RDB$INDEX_NAME", "Index", {}}}, nullptr), d);
}

QWidget* BuildProceduresPage(THauptformular* w, QWidget* parent) {
    catalog::TProceduresDM& dm = *app::ProceduresDM;
    auto* d = new QWidget;
    auto* procs = group("Procedures", d);
    auto* f = new QFormLayout(procs);
    f->addRow("Name of Procedure", boundText("ProcedureNameEdit", dm.Procedures, "RDB$PROCEDURE_NAME", procs));
    f->addRow("Owner", withButton(boundText("ProcedureOwnerEdit", dm.Procedures, "RDB$OWNER_NAME", procs),
                                  jumpButton("ProcedureOwnerJumpBtn", w, JumpTarget::User, dm.Procedures, "RDB$OWNER_NAME", procs)));
    f->addRow("Input Params", boundText("ProcedureInputsEdit", dm.Procedures, "RDB$PROCEDURE_INPUTS", procs));
    f->addRow("Output Params", boundText("ProcedureOutputsEdit", dm.Procedures, "RDB$PROCEDURE_OUTPUTS", procs));
    f->addRow("Source", boundMemo("ProcedureSourceMemo", dm.Procedures, "RDB$PROCEDURE_SOURCE", procs, 120));
    f->addRow("Description", withButton(boundMemo("ProcedureDescription", dm.Procedures, "RDB$DESCRIPTION", procs),
                                        expandButton("ProcedureExpandBtn", procs, [procs, &dm] {
                                            EditExpandMemo(dm.Procedures, "RDB$DESCRIPTION", procs);
                                        })));
    auto* params = group("Parameters", d);
    auto* p = new QFormLayout(params);
    // Name, number, direction and description come from ProcedureParameters, while type, sub type,
    // length and scale come from ProcedureParamFieldInfo.
    p->addRow(boundGrid("ProcedureParametersGrid", dm.ProcedureParameters, {{"RDB$PARAMETER_NAME", "Parameter", {}}}, params));
    p->addRow("Parameter Name", boundText("ParameterNameEdit", dm.ProcedureParameters, "RDB$PARAMETER_NAME", params));
    p->addRow("Number", boundText("ParameterNumberEdit", dm.ProcedureParameters, "RDB$PARAMETER_NUMBER", params));
    // Direction buttons for stored codes 0 and 1 in that order. Any other code or NULL selects
    // neither.
    p->addRow(boundRadio("ParameterDirectionGroup", "Input / Output", {codes::ParameterDirectionLabel(0), codes::ParameterDirectionLabel(1)}, 2,
                         dm.ProcedureParameters, "RDB$PARAMETER_TYPE",
                         zeroOrOne, params));
    p->addRow(boundRadio("ParameterTypeGroup", "Type", typeLabels(codes::TypeLabel::Parameter), 2, dm.ProcedureParamFieldInfo,
                         "RDB$FIELD_TYPE", typeButton, params));
    // As on the Views page, the sub type button is chosen from the whole ProcedureParamFieldInfo
    // row, here with parameter wording, so the value passed in is not read.
    p->addRow(boundRadio("ParameterSubTypeGroup", "Subtype", codes::BlobSubTypeButtons(codes::SubTypeLabel::Parameter), 4,
                         dm.ProcedureParamFieldInfo, "RDB$FIELD_SUB_TYPE",
                         [&info = dm.ProcedureParamFieldInfo](const db::Value&) {
                             return codes::FieldSubTypeButton(catalog::FieldTypeInfoOf(info), codes::SubTypeLabel::Parameter);
                         }, params));
    p->addRow("Length", boundText("ParameterLengthEdit", dm.ProcedureParamFieldInfo, "RDB$FIELD_LENGTH", params));
    p->addRow("Scale", boundText("ParameterScaleEdit", dm.ProcedureParamFieldInfo, "RDB$FIELD_SCALE", params));
    p->addRow("Description", withButton(boundMemo("ParameterDescription", dm.ProcedureParameters, "RDB$DESCRIPTION", params),
                                        expandButton("ParameterExpandBtn", params, [params, &dm] {
                                            EditExpandMemo(dm.ProcedureParameters, "RDB$DESCRIPTION", params);
                                        })));
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(procs);
    layout->addWidget(params);
    layout->addWidget(buttonGrid({{"NewProcedureBtn", "New"}, {"EditProcedureBtn", "Edit"}, {"DeleteProcedureBtn", "Delete"},
                                  {"ProcedureGrantsUserBtn", "Grants to User"}, {"ProcedureGrantsRoleBtn", "Grants to Role"}}, d));
    auto* locate = locateEdit("ProcedureLocate", dm.Procedures, "RDB$PROCEDURE_NAME", nullptr);
    // Procedure jumps, such as those from dependency rows of a matching type, locate their name in
    // this field.
    w->registerLocate(JumpTarget::Procedure, locate);
    return listAndDetails(parent, "Procedures", locate,
                          boundGrid("ProceduresGrid", dm.Procedures, {{"RDB$PROCEDURE_NAME", "Procedure", {}}}, nullptr), d);
}

QWidget* BuildTriggerPage(THauptformular* w, QWidget* parent) {
    catalog::TTriggerDM& dm = *app::TriggerDM;
    auto* d = new QWidget;
    auto* trig = group("Trigger", d);
    auto* f = new QFormLayout(trig);
    f->addRow("Name of Trigger", boundText("TriggerNameEdit", dm.Trigger, "RDB$TRIGGER_NAME", trig));
    f->addRow("Name of the related Table",
              withButton(boundText("TriggerTableEdit", dm.Trigger, "RDB$RELATION_NAME", trig),
                         jumpButton("TriggerTableJumpBtn", w, JumpTarget::Relation, dm.Trigger, "RDB$RELATION_NAME", trig)));
    f->addRow("Trigger Sequence / Priority", boundText("TriggerSequenceEdit", dm.Trigger, "RDB$TRIGGER_SEQUENCE", trig));
    // The stored RDB$TRIGGER_TYPE is read with asInt and mapped to a button by TriggerTypeButton.
    f->addRow(boundRadio("TriggerTypeGroup", "Type of the Trigger", codes::TriggerTypeButtons(), 3, dm.Trigger, "RDB$TRIGGER_TYPE",
                         [](const db::Value& v) { return codes::TriggerTypeButton(v.asInt()); }, trig));
    f->addRow("Trigger Source (SQL)", boundMemo("TriggerSourceMemo", dm.Trigger, "RDB$TRIGGER_SOURCE", trig, 120));
    // The constraint name comes from TrgConstraints rather than Trigger, and jumps to the
    // Constraint target, whose locate field is on the Constraints page.
    f->addRow("Constraint Name",
              withButton(boundText("TriggerConstraintEdit", dm.TrgConstraints, "RDB$CONSTRAINT_NAME", trig),
                         jumpButton("TriggerConstraintJumpBtn", w, JumpTarget::Constraint, dm.TrgConstraints, "RDB$CONSTRAINT_NAME", trig)));
    f->addRow("Description", withButton(boundMemo("TriggerDescription", dm.Trigger, "RDB$DESCRIPTION", trig),
                                        expandButton("TriggerExpandBtn", trig, [trig, &dm] { EditTriggerMemo(dm.Trigger, trig); })));
    auto* checks = new QHBoxLayout;
    // Trigger active is checked only when RDB$TRIGGER_INACTIVE holds 0, so NULL shows as not
    // active. System Trigger is checked for any non-zero RDB$SYSTEM_FLAG.
    checks->addWidget(boundCheck("TriggerActiveCheck", "Trigger active", dm.Trigger, "RDB$TRIGGER_INACTIVE", isZero, trig));
    checks->addWidget(boundCheck("SystemTriggerCheck", "System Trigger", dm.Trigger, "RDB$SYSTEM_FLAG", nonZero, trig));
    f->addRow(checks);
    auto* messages = group("Messages", d);
    (new QVBoxLayout(messages))->addWidget(boundGrid("TriggerMessagesGrid", dm.TriggerMessages, {{"RDB$MESSAGE", "Message", {}}}, messages));
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(trig);
    layout->addWidget(messages);
    layout->addWidget(buttonGrid({{"NewTriggerBtn", "New"}, {"EditTriggerBtn", "Edit"}, {"DeleteTriggerBtn", "Delete"},
                                  {"ActivateTriggerBtn", "Activate Trigger"}, {"DeactivateTriggerBtn", "Deactivate Trigger"}}, d));
    // The locate field searches the same Trigger dataset that fills the list and the details.
    auto* locate = locateEdit("TriggerLocate", dm.Trigger, "RDB$TRIGGER_NAME", nullptr);
    w->registerLocate(JumpTarget::Trigger, locate);
    return listAndDetails(parent, "Trigger", locate, boundGrid("TriggersGrid", dm.Trigger, {{"RDB$TRIGGER_NAME", "Trigger", {}}}, nullptr), d);
}

QWidget* BuildConstraintsPage(THauptformular* w, QWidget* parent) {
    catalog::TConstraintsDM& dm = *app::ConstraintsDM;
    auto* d = new QWidget;
    auto* f = new QFormLayout;
    f->addRow("Type", boundText("ConstraintPageType", dm.Constraints, "RDB$CONSTRAINT_TYPE", d));
    f->addRow("Related to Table",
              withButton(boundText("ConstraintTableEdit", dm.Constraints, "RDB$RELATION_NAME", d),
                         jumpButton("ConstraintTableJumpBtn", w, JumpTarget::Relation, dm.Constraints, "RDB$RELATION_NAME", d)));
    // The constraint's trigger name and source come from ConstraintsTrigger, and the Trigger
    // target leads to the Trigger page.
    f->addRow("Trigger", withButton(boundText("ConstraintPageTrigger", dm.ConstraintsTrigger, "RDB$TRIGGER_NAME", d),
                                    jumpButton("ConstraintPageTriggerJumpBtn", w, JumpTarget::Trigger, dm.ConstraintsTrigger,
                                               "RDB$TRIGGER_NAME", d)));
    f->addRow(boundMemo("ConstraintPageTriggerSource", dm.ConstraintsTrigger, "RDB$TRIGGER_SOURCE", d, 60));
    f->addRow("Index", boundText("ConstraintPageIndex", dm.ConstIndFields, "RDB$INDEX_NAME", d));
    f->addRow(boundGrid("ConstIndFieldsGrid", dm.ConstIndFields, {{"RDB$FIELD_NAME", "Field", {}}, {"RDB$FIELD_POSITION", "Position", {}}}, d));
    // Both constraint jumps below target Constraint, whose locate field is registered on this same
    // page, so they only move this page's list.
    f->addRow("R. Index Constr.",
              withButton(boundText("ConstraintPageRefConstraint", dm.RefConstraints, "RDB$CONSTRAINT_NAME", d),
                         jumpButton("ConstraintPageRefJumpBtn", w, JumpTarget::Constraint, dm.RefConstraints, "RDB$CONSTRAINT_NAME", d)));
    f->addRow("Referenced Constraint",
              withButton(boundText("ConstraintPageConstNameUq", dm.RefConstraints, "RDB$CONST_NAME_UQ", d),
                         jumpButton("ConstraintPageUqJumpBtn", w, JumpTarget::Constraint, dm.RefConstraints, "RDB$CONST_NAME_UQ", d)));
    // Turns the stored rule string into one of the labels that the two combos offer from
    // ReferentialRules.
    auto decodeRule = [](const db::Value& v) { return q(codes::ReferentialRuleLabel(v.asString())); };
    auto* rules = new QHBoxLayout;
    rules->addWidget(new QLabel("Update", d));
    rules->addWidget(boundCombo("ConstraintPageUpdateRule", codes::ReferentialRules(), dm.RefConstraints, "RDB$UPDATE_RULE", decodeRule, d));
    rules->addWidget(new QLabel("Delete", d));
    rules->addWidget(boundCombo("ConstraintPageDeleteRule", codes::ReferentialRules(), dm.RefConstraints, "RDB$DELETE_RULE", decodeRule, d));
    f->addRow(rules);
    // The referenced table comes from RefConstInd, and the referenced index and its fields come
    // from RefCnIndexFields.
    f->addRow("Referenced Table",
              withButton(boundText("ConstraintPageRefTable", dm.RefConstInd, "RDB$RELATION_NAME", d),
                         jumpButton("ConstraintPageRefTableJumpBtn", w, JumpTarget::Relation, dm.RefConstInd, "RDB$RELATION_NAME", d)));
    f->addRow("Referenced Index", boundText("ConstraintPageRefIndex", dm.RefCnIndexFields, "RDB$INDEX_NAME", d));
    f->addRow(boundGrid("RefCnIndexFieldsGrid", dm.RefCnIndexFields, {{"RDB$FIELD_NAME", "Field", {}}, {"RDB$FIELD_POSITION", "Position", {}}}, d));
    auto* layout = new QVBoxLayout(d);
    layout->addLayout(f);
    auto* locate = locateEdit("ConstraintLocate", dm.Constraints, "RDB$CONSTRAINT_NAME", nullptr);
    w->registerLocate(JumpTarget::Constraint, locate);
    return listAndDetails(parent, "Constraints", locate,
                          boundGrid("ConstraintsGrid", dm.Constraints, {{"RDB$CONSTRAINT_NAME", "Constraint", {}}}, nullptr), d);
}

QWidget* BuildUsersPage(THauptformular* w, QWidget* parent) {
    catalog::TUserDataDM& dm = *app::UserDataDM;
    // This page does not go through listAndDetails, so it sets the object name "Users" itself to
    // match JumpPageName.
    auto* page = new QWidget(parent);
    page->setObjectName("Users");
    // Both privilege grids pass this decoder in the column's third slot, so the stored
    // RDB$PRIVILEGE string is shown through PrivilegeLabel.
    auto decodePrivilege = [](const db::Value& v) { return q(codes::PrivilegeLabel(v.asString())); };

    auto* users = group("User Privileges", page);
    auto* usersLocate = locateEdit("UserLocate", dm.Users, "RDB$USER", users);
    auto* rolesBox = group("Roles", page);
    auto* rolesLocate = locateEdit("RoleLocate", dm.Roles, "RDB$ROLE_NAME", rolesBox);
    // Only the users locate field is registered, so User jumps land in the users list. Roles are
    // reached only through the jumps within this page.
    w->registerLocate(JumpTarget::User, usersLocate);

    auto* u = new QGridLayout(users);
    u->addWidget(usersLocate, 0, 0);
    // Grid cells are row, column, row span and column span. The users list spans rows 1 to 3 of
    // column 0, and each detail grid takes rows 0 and 1 of its column above its jump button or
    // check box.
    u->addWidget(boundGrid("UsersGrid", dm.Users, {{"RDB$USER", "User", {}}}, users), 1, 0, 3, 1);
    u->addWidget(boundGrid("URelationsGrid", dm.URelations, {{"RDB$RELATION_NAME", "Object", {}}}, users), 0, 1, 2, 1);
    u->addWidget(jumpButton("URelationJumpBtn", w, JumpTarget::Relation, dm.URelations, "RDB$RELATION_NAME", users), 2, 1);
    u->addWidget(boundGrid("URPrivilegesGrid", dm.URPrivileges, {{"RDB$PRIVILEGE", "Privilege", decodePrivilege}}, users), 0, 2, 2, 1);
    u->addWidget(boundCheck("URGrantOption", "with grant option", dm.URPrivileges, "RDB$GRANT_OPTION", isOne, users), 2, 2);
    auto* grantor = new QHBoxLayout;
    grantor->addWidget(new QLabel("Grantor", users));
    grantor->addWidget(boundText("URGrantorEdit", dm.URPrivileges, "RDB$GRANTOR", users));
    u->addLayout(grantor, 3, 2);
    u->addWidget(boundGrid("MemberOfGrid", dm.MemberOf, {{"RDB$RELATION_NAME", "Member of", {}}}, users), 0, 3, 2, 1);
    auto* memberJump = new QPushButton("Jump", users);
    memberJump->setObjectName("MemberOfJumpBtn");
    // Jumps within the page. The MemberOf row's RDB$RELATION_NAME is typed into the roles locate
    // field, which moves the roles list. Nothing happens while MemberOf is closed.
    QObject::connect(memberJump, &QPushButton::clicked, users, [rolesLocate, &dm] {
        if (dm.MemberOf.isOpen()) rolesLocate->setTextAndLocate(QString::fromStdString(dm.MemberOf.text("RDB$RELATION_NAME")));
    });
    u->addWidget(memberJump, 2, 3);
    // The action buttons span all four columns at row 4, under both the grids and the grantor row.
    u->addWidget(buttonGrid({{"NewUserBtn", "New"}, {"DeleteUserBtn", "Delete"}, {"UserRevokeBtn", "Revoke privilege"},
                             {"UserRevokeGrantBtn", "Revoke grant option"}, {"AddRoleBtn", "Add Role"}}, users), 4, 0, 1, 4);

    auto* r = new QGridLayout(rolesBox);
    r->addWidget(rolesLocate, 0, 0);
    r->addWidget(boundGrid("RolesGrid", dm.Roles, {{"RDB$ROLE_NAME", "Role", {}}}, rolesBox), 1, 0, 3, 1);
    r->addWidget(boundGrid("MembersOfGrid", dm.MembersOf, {{"RDB$USER", "Members", {}}}, rolesBox), 0, 1, 2, 1);
    auto* membersJump = new QPushButton("Jump", rolesBox);
    membersJump->setObjectName("MembersOfJumpBtn");
    // The reverse direction: a role member's RDB$USER is located in the users list, guarded the
    // same way by isOpen.
    QObject::connect(membersJump, &QPushButton::clicked, rolesBox, [usersLocate, &dm] {
        if (dm.MembersOf.isOpen()) usersLocate->setTextAndLocate(QString::fromStdString(dm.MembersOf.text("RDB$USER")));
    });
    r->addWidget(membersJump, 2, 1);
    r->addWidget(boundGrid("RoleRelationGrid", dm.RoleRelation, {{"RDB$RELATION_NAME", "Object", {}}}, rolesBox), 0, 2, 2, 1);
    r->addWidget(jumpButton("RoleRelationJumpBtn", w, JumpTarget::Relation, dm.RoleRelation, "RDB$RELATION_NAME", rolesBox), 2, 2);
    r->addWidget(boundGrid("RRPrivilegesGrid", dm.RRPrivileges, {{"RDB$PRIVILEGE", "Privilege", decodePrivilege}}, rolesBox), 0, 3, 2, 1);
    r->addWidget(boundCheck("RRGrantOption", "with grant option", dm.RRPrivileges, "RDB$GRANT_OPTION", isOne, rolesBox), 2, 3);
    auto* rgrantor = new QHBoxLayout;
    rgrantor->addWidget(new QLabel("Grantor", rolesBox));
    rgrantor->addWidget(boundText("RRGrantorEdit", dm.RRPrivileges, "RDB$GRANTOR", rolesBox));
    r->addLayout(rgrantor, 3, 3);
    // The role buttons take row 4 across all four columns, mirroring the users group.
    r->addWidget(buttonGrid({{"NewRoleBtn", "New"}, {"DeleteRoleBtn", "Delete"}, {"RemoveUserBtn", "Remove User"},
                             {"RoleRevokeBtn", "Revoke privilege"}, {"RoleRevokeGrantBtn", "Revoke grant option"},
                             {"AttachRoleBtn", "Attach role to all existing objects"}}, rolesBox), 4, 0, 1, 4);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(users);
    layout->addWidget(rolesBox);
    return page;
}

QWidget* BuildDomainsPage(THauptformular* w, QWidget* parent) {
    catalog::TMixedDM& dm = *app::MixedDM;
    // The dependencies belong to DependenciesDM, not MixedDM. ApplyPageChange sets their kind, 0
    // for this page, when the user selects Domains.
    db::DataSet& deps = app::DependenciesDM->Dependencies;
    auto* page = new QWidget(parent);
    page->setObjectName("Domains");
    // The four groups sit in content, which the scroll area at the end adopts.
    auto* content = new QWidget;

    auto* domains = group("Domains", content);
    auto* domainsLocate = locateEdit("DomainLocate", dm.Domains, "RDB$FIELD_NAME", domains);
    w->registerLocate(JumpTarget::Domain, domainsLocate);
    auto* df = new QFormLayout;
    df->addRow(boundText("DomainNameEdit", dm.Domains, "RDB$FIELD_NAME", domains));
    // Kept as a named vector because the type combo below takes its items from it.
    std::vector<std::string> domainTypes = typeLabels(codes::TypeLabel::ArgumentOrDomain);
    auto* types = new QHBoxLayout;
    types->addWidget(new QLabel("Type", domains));
    // The whole row decides: a NUMERIC or DECIMAL shows its kind with precision and scale, and only
    // a blob has a blob sub type.
    db::DataSet& domainRows = dm.Domains;
    // The value passed in is ignored. The label comes from the current Domains row through
    // FieldTypeInfoOf, with the wording for domains and arguments.
    auto* typeCombo = boundCombo("DomainTypeCombo", domainTypes, dm.Domains, "RDB$FIELD_TYPE", [&domainRows](const db::Value&) {
        return q(codes::FieldTypeLabel(catalog::FieldTypeInfoOf(domainRows), codes::TypeLabel::ArgumentOrDomain));
    }, domains);
    typeCombo->setEditable(true);  // shows a text that is none of its items, such as NUMERIC(10,2)
    // Read-only keeps the editable combo from accepting typed text.
    typeCombo->lineEdit()->setReadOnly(true);
    types->addWidget(typeCombo);
    types->addWidget(new QLabel("Sub", domains));
    // The sub type combo likewise derives its label from the whole Domains row, with Domains page
    // wording.
    types->addWidget(boundCombo("DomainSubCombo", codes::BlobSubTypeButtons(codes::SubTypeLabel::DomainPage), dm.Domains, "RDB$FIELD_SUB_TYPE",
                                [&domainRows](const db::Value&) {
                                    return q(codes::FieldSubTypeLabel(catalog::FieldTypeInfoOf(domainRows), codes::SubTypeLabel::DomainPage));
                                }, domains));
    df->addRow(types);
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(new QLabel("L.", domains));
    sizes->addWidget(boundText("DomainLengthEdit", dm.Domains, "RDB$FIELD_LENGTH", domains));
    sizes->addWidget(new QLabel("S.", domains));
    sizes->addWidget(boundText("DomainScaleEdit", dm.Domains, "RDB$FIELD_SCALE", domains));
    df->addRow(sizes);
    df->addRow("Default", boundMemo("DomainDefaultMemo", dm.Domains, "RDB$DEFAULT_SOURCE", domains, 36));
    df->addRow("Computed", boundMemo("DomainComputedMemo", dm.Domains, "RDB$COMPUTED_SOURCE", domains, 36));
    df->addRow("Validation", boundMemo("DomainValidationMemo", dm.Domains, "RDB$VALIDATION_SOURCE", domains, 36));
    df->addRow("Description", withButton(boundMemo("DomainDescription", dm.Domains, "RDB$DESCRIPTION", domains, 36),
                                         expandButton("DomainExpandBtn", domains, [domains, &dm] {
                                             EditExpandMemo(dm.Domains, "RDB$DESCRIPTION", domains);
                                         })));
    df->addRow(buttonGrid({{"NewDomainBtn", "New"}, {"DeleteDomainBtn", "Delete"}, {"ChangeDomainTypeBtn", "Change Type ( ! Warning ! )"}}, domains));
    // The list and its locate field take one part of the width and the form takes two, through
    // stretch factors 1 and 2.
    auto* dl = new QHBoxLayout(domains);
    auto* dleft = new QVBoxLayout;
    dleft->addWidget(domainsLocate);
    dleft->addWidget(boundGrid("DomainsGrid", dm.Domains, {{"RDB$FIELD_NAME", "Domain", {}}}, domains), 1);
    dl->addLayout(dleft, 1);
    dl->addLayout(df, 2);

    auto* depBox = group("Depencies", content);
    const auto dependent = codes::DependencyTypeButtons(codes::DependencyLabel::DependentGroup);
    const auto dependedOn = codes::DependencyTypeButtons(codes::DependencyLabel::DependedOnGroup);
    // NULL becomes -1 before DependencyTypeButton picks a button. The same mapping serves the
    // dependent and the depended-on group.
    auto typeId = [](const db::Value& v) { return codes::DependencyTypeButton(static_cast<int>(v.asIntOr(-1))); };
    auto* dpf = new QFormLayout;
    // The target is computed on each click from the current row's RDB$DEPENDENT_TYPE with
    // dependedOn false. For example, type 0 gives Relation, type 3 gives Field, which has no page,
    // and type 10 gives None on this side.
    dpf->addRow("Dependent Name",
                withButton(boundText("DependentNameEdit", deps, "RDB$DEPENDENT_NAME", depBox),
                           jumpButton("DependentJumpBtn", w, [&deps] { return app::DependencyJump(static_cast<int>(deps.value("RDB$DEPENDENT_TYPE").asIntOr(-1)), false); },
                                      deps, "RDB$DEPENDENT_NAME", depBox)));
    dpf->addRow(boundRadio("DependentTypeGroup", "Dependent Type", dependent, 4, deps, "RDB$DEPENDENT_TYPE", typeId, depBox));
    // Here dependedOn is true, so a depended-on type of 10 gives Index and the name goes to the
    // locate field registered on the Indicies page.
    dpf->addRow("Depend on",
                withButton(boundText("DependedOnNameEdit", deps, "RDB$DEPENDED_ON_NAME", depBox),
                           jumpButton("DependedOnJumpBtn", w, [&deps] { return app::DependencyJump(static_cast<int>(deps.value("RDB$DEPENDED_ON_TYPE").asIntOr(-1)), true); },
                                      deps, "RDB$DEPENDED_ON_NAME", depBox)));
    dpf->addRow(boundRadio("DependedOnTypeGroup", "Depended on Type", dependedOn, 4, deps, "RDB$DEPENDED_ON_TYPE", typeId, depBox));
    dpf->addRow("Field Name", boundText("DependencyFieldEdit", deps, "RDB$FIELD_NAME", depBox));
    auto* depl = new QHBoxLayout(depBox);
    auto* depLeft = new QVBoxLayout;
    // This locate field is not registered with the THauptformular. It only searches the
    // dependencies list by dependent name.
    depLeft->addWidget(locateEdit("DependencyLocate", deps, "RDB$DEPENDENT_NAME", depBox));
    depLeft->addWidget(boundGrid("DependenciesPageGrid", deps, {{"RDB$DEPENDENT_NAME", "Dependent", {}}}, depBox), 1);
    depl->addLayout(depLeft, 1);
    depl->addLayout(dpf, 2);

    auto* gens = group("Generators", content);
    auto* gl = new QHBoxLayout(gens);
    auto* gleft = new QVBoxLayout;
    gleft->addWidget(locateEdit("GeneratorLocate", dm.Generators, "RDB$GENERATOR_NAME", gens));
    gleft->addWidget(boundGrid("GeneratorsGrid", dm.Generators, {{"RDB$GENERATOR_NAME", "Generator", {}}}, gens), 1);
    auto* gf = new QFormLayout;
    gf->addRow("ID", boundText("GeneratorIdEdit", dm.Generators, "RDB$GENERATOR_ID", gens));
    gf->addRow(boundText("GeneratorNameEdit", dm.Generators, "RDB$GENERATOR_NAME", gens));
    // The value field is a plain line edit bound to no dataset, unlike the ID and name fields
    // above.
    auto* value = new QLineEdit(gens);
    value->setObjectName("GeneratorValueEdit");
    gf->addRow("Value", value);
    gf->addRow(buttonGrid({{"GetGeneratorValueBtn", "Get Value"}, {"SetGeneratorValueBtn", "Set Value"},
                           {"NewGeneratorBtn", "New"}, {"DeleteGeneratorBtn", "Delete"}}, gens));
    gl->addLayout(gleft, 1);
    gl->addLayout(gf, 2);

    auto* excs = group("Exceptions", content);
    auto* excLocate = locateEdit("ExceptionLocate", dm.Exceptions, "RDB$EXCEPTION_NAME", excs);
    // Exception jumps land in this group, because JumpPageName gives "Domains" for both Domain and
    // Exception and both locate fields are registered from this page.
    w->registerLocate(JumpTarget::Exception, excLocate);
    auto* el = new QHBoxLayout(excs);
    auto* eleft = new QVBoxLayout;
    eleft->addWidget(excLocate);
    eleft->addWidget(boundGrid("ExceptionsGrid", dm.Exceptions, {{"RDB$EXCEPTION_NAME", "Exception", {}}}, excs), 1);
    auto* ef = new QFormLayout;
    ef->addRow(boundText("ExceptionNameEdit", dm.Exceptions, "RDB$EXCEPTION_NAME", excs));
    ef->addRow("Message", boundText("ExceptionMessageEdit", dm.Exceptions, "RDB$MESSAGE", excs));
    ef->addRow("Description", withButton(boundMemo("ExceptionDescription", dm.Exceptions, "RDB$DESCRIPTION", excs, 36),
                                         expandButton("ExceptionExpandBtn", excs, [excs, &dm] {
                                             EditExpandMemo(dm.Exceptions, "RDB$DESCRIPTION", excs);
                                         })));
    ef->addRow(buttonGrid({{"NewExceptionBtn", "New"}, {"DeleteExceptionBtn", "Delete"}, {"AlterExceptionBtn", "Alter"}}, excs));
    el->addLayout(eleft, 1);
    el->addLayout(ef, 2);

    auto* cl = new QVBoxLayout(content);
    // The minimum heights add up to 1180 pixels before spacing, which keeps the groups from being
    // squeezed. The outer scroll area scrolls instead.
    domains->setMinimumHeight(400);
    depBox->setMinimumHeight(360);
    gens->setMinimumHeight(200);
    excs->setMinimumHeight(220);
    for (QGroupBox* g : {domains, depBox, gens, excs}) cl->addWidget(g);
    // Unlike listAndDetails, the whole stacked content scrolls here, not only a details pane.
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(scroll);
    return page;
}

}  // namespace app::ui
