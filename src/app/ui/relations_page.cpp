/*
 * Builds the relations page: a locate field and a relations grid on the left, and on the right a
 * scrolled detail area with the current relation, its fields, its dependencies, tabs for its
 * constraints and indexes, and a grid of action buttons. Every detail widget is bound to a data
 * set of RelationsDM or DependenciesDM, so moving the current row of those data sets is what
 * changes what is shown; the page keeps no row state of its own apart from the constraint filter
 * group. Jump buttons ask the main window to go to the object named in a column of the current
 * row. Of the action buttons only View / Edit Data is enabled.
 */
#include "app/ui/relations_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/data_modules.h"
#include "app/navigation.h"
#include "app/ui/edit_data_frm.h"
#include "app/ui/frm_expand_memo.h"
#include "app/ui/hauptformular.h"
#include "catalog/ui/message_boxes.h"
#include "app/ui/page_parts.h"
#include "catalog/code_tables.h"
#include "catalog/dependencies_dm.h"
#include "catalog/relations_dm.h"
#include "catalog/ui/data_set_grid.h"
#include "catalog/ui/field_binding.h"
#include "catalog/ui/locate_edit.h"
#include "db/data_set.h"

namespace app::ui {

using catalog::ui::q;
using catalog::ui::showError;

namespace codes = catalog::codes;
using app::JumpTarget;

namespace {

// Predicates for the display-only check boxes; each treats null as false, so a missing flag never
// checks a box. isZero checks only on exactly 0, isOne only on exactly 1, and nonZero on any value
// other than 0.
bool isZero(const db::Value& v) { return !v.isNull() && v.asInt() == 0; }
bool isOne(const db::Value& v) { return !v.isNull() && v.asInt() == 1; }
bool nonZero(const db::Value& v) { return !v.isNull() && v.asInt() != 0; }

}  // namespace

RelationsPage::RelationsPage(THauptformular* window, QWidget* parent) : QWidget(parent), window_(window) {
    db::DataSet& relations = app::RelationsDM->Relations;
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* locate = locateEdit("RelationLocate", relations, "RDB$RELATION_NAME", left);
    locate->setPlaceholderText("Locate relation");
    // The locate field is handed to the main window under JumpTarget::Relation; without a window
    // this is skipped, and the page's jump buttons then do nothing either.
    if (window_) window_->registerLocate(JumpTarget::Relation, locate);
    leftLayout->addWidget(locate);
    // The relation list shows only the relation name and takes all the spare height on the left.
    leftLayout->addWidget(boundGrid("RelationsGrid", relations, {{"RDB$RELATION_NAME", "Relation", {}}}, left), 1);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    // The widgets are added top to bottom in this order: relation panel, fields, dependencies, the
    // constraint and index tabs, then the buttons; the tabs are built earlier but placed later.
    rightLayout->addWidget(buildRelationPanel());
    auto* inner = new QTabWidget(right);
    inner->setObjectName("RelationDetailPages");
    inner->addTab(buildConstraintsPage(), "Constraints and References");
    inner->addTab(buildIndexesPage(), "Indexes");
    // These minimum heights make the right side taller than most windows, which is why it sits in
    // a scroll area below.
    inner->setMinimumHeight(470);
    auto* dependencies = buildDependencies();
    dependencies->setMinimumHeight(150);
    rightLayout->addWidget(buildFieldsPanel());
    rightLayout->addWidget(dependencies);
    rightLayout->addWidget(inner, 1);
    // Seventeen buttons, three to a row, so six rows with two in the last; all start disabled.
    rightLayout->addWidget(buttonGrid({{"NewRelationBtn", "New"},
                                       {"DeleteRelationBtn", "Delete"},
                                       {"AddFieldBtn", "Add Field"},
                                       {"DeleteFieldBtn", "Delete Field"},
                                       {"ChangeFieldTypeBtn", "Change Field Type ( ! Warning !)"},
                                       {"DeleteConstraintBtn", "Delete Constraint"},
                                       {"AddCheckBtn", "Add Check"},
                                       {"EditCheckBtn", "Edit Check"},
                                       {"AddForeignKeyBtn", "Add Foreign Key"},
                                       {"EditForeignKeyBtn", "Edit Foreign Key"},
                                       {"AddIndexBtn", "Add Index"},
                                       {"DeleteIndexBtn", "Delete Index"},
                                       {"ActivateIndexBtn", "activate Index"},
                                       {"DeactivateIndexBtn", "deactivate Index"},
                                       {"GrantsToUserBtn", "Grants to User"},
                                       {"GrantsToRoleBtn", "Grants to Role"},
                                       {"ViewEditDataBtn", "View / Edit Data"}},
                                      right));
    // The data window on the current relation.
    auto* viewData = right->findChild<QPushButton*>("ViewEditDataBtn");
    // Found by the object name given in the list above, so the two names must match or findChild
    // returns null; this is the only button enabled.
    viewData->setEnabled(true);
    connect(viewData, &QPushButton::clicked, this, [this] {
        // The relation name is read at click time, and a null name leaves the click without
        // effect.
        const db::Value relation = app::RelationsDM->Relations.value("RDB$RELATION_NAME");
        if (!relation.isNull()) EditData(relation.asString(), this);
    });

    // The details scroll, so that the window keeps its size on a small screen.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("RelationDetailsScroll");
    // Resizable, so the detail panel follows the scroll area's width, while the minimum heights
    // make it scroll vertically.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(right);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(scroll);
    // Only the detail side grows when the page widens; 170 and 630 are the starting widths of the
    // two sides.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({170, 630});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(splitter);
}

QWidget* RelationsPage::buildRelationPanel() {
    db::DataSet& rel = app::RelationsDM->Relations;
    auto* box = new QWidget(this);
    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow("Relation Name", boundText("RelationNameEdit", rel, "RDB$RELATION_NAME", box));
    auto* ownerRow = withButton(boundText("RelationOwnerEdit", rel, "RDB$OWNER_NAME", box),
                                jumpButton("OwnerJumpBtn", window_, JumpTarget::User, rel, "RDB$OWNER_NAME", box));
    // The check box shows "User defined" when RDB$SYSTEM_FLAG is exactly 0; a null flag leaves it
    // unchecked.
    ownerRow->addWidget(boundCheck("RelationUserDefined", "User defined", rel, "RDB$SYSTEM_FLAG", isZero, box));
    form->addRow("Owner", ownerRow);
    form->addRow("Description", withButton(boundMemo("RelationDescription", rel, "RDB$DESCRIPTION", box),
                                           expandButton("RelationExpandBtn", box, [this] {
                                               // The expand dialog works on whatever relation is
                                               // current when the button is clicked, not when the
                                               // page was built.
                                               EditExpandMemo(app::RelationsDM->Relations, "RDB$DESCRIPTION", this);
                                           })));
    return box;
}

QWidget* RelationsPage::buildFieldsPanel() {
    catalog::TRelationsDM& dm = *app::RelationsDM;
    auto* page = new QGroupBox("Fields", this);
    page->setObjectName("FieldsGroup");
    auto* fieldsGrid = boundGrid("RelationFieldsGrid", dm.RelationFields, {{"RDB$FIELD_NAME", "Field", {}}}, page);
    fieldsGrid->setMinimumHeight(120);

    auto* domain = new QComboBox(page);
    domain->setObjectName("FieldDomain");
    domain->setEditable(true);
    // The combo is editable only so it can show text, and its line edit is read-only so that text
    // cannot be typed over; the binding supplies the domain name as plain text.
    domain->lineEdit()->setReadOnly(true);
    catalog::ui::bindCombo(domain, dm.RelationFields, "RDB$FIELD_SOURCE", [](const db::Value& v) { return q(v.asString()); });

    std::vector<std::string> typeLabels;
    // Labels are taken from each field type's relationPage text in table order, and boundRadio
    // uses the index as the button id, so FieldTypeButton must return an index into this same
    // list.
    for (const auto& t : codes::FieldTypes()) typeLabels.emplace_back(t.relationPage);

    auto* form = new QFormLayout;
    form->addRow(boundCheck("FieldUserDefined", "User defined", dm.RelationFields, "RDB$SYSTEM_FLAG", isZero, page));
    form->addRow("Description", withButton(boundMemo("FieldDescription", dm.RelationFields, "RDB$DESCRIPTION", page),
                                           expandButton("FieldExpandBtn", page, [this] {
                                               EditExpandMemo(app::RelationsDM->RelationFields, "RDB$DESCRIPTION", this);
                                           })));
    form->addRow("Domain", withButton(domain, jumpButton("DomainJumpBtn", window_, JumpTarget::Domain, dm.RelationFields,
                                                         "RDB$FIELD_SOURCE", page)));
    // This and the following rows read dm.Fields, not RelationFields, so they show the row Fields
    // is on; a null type becomes -1 before FieldTypeButton maps it.
    form->addRow(boundRadio("FieldTypeGroup", "Field Type", typeLabels, 4, dm.Fields, "RDB$FIELD_TYPE",
                            [](const db::Value& v) { return codes::FieldTypeButton(static_cast<int>(v.asIntOr(-1))); }, page));
    form->addRow(boundRadio("BlobSubTypeGroup", "Blob Sub Type", codes::BlobSubTypeButtons(codes::SubTypeLabel::RelationPage), 5,
                            dm.Fields, "RDB$FIELD_SUB_TYPE",
                            [&dm](const db::Value& v) {
                                // Only blobs have a sub-type worth showing.
                                if (static_cast<int>(dm.Fields.value("RDB$FIELD_TYPE").asIntOr(-1)) != codes::type::Blob) return -1;
                                // For a non-blob the lambda returns -1, which checks no button;
                                // the type comes from dm.Fields each time the lambda runs, since
                                // the sub-type value alone cannot tell whether it applies.
                                return codes::BlobSubTypeButton(static_cast<int>(v.asIntOr(-1)), codes::SubTypeLabel::RelationPage);
                            },
                            page));
    // Default and computed sources get a shorter 36-pixel memo than the default height.
    form->addRow("Default", boundMemo("FieldDefault", dm.Fields, "RDB$DEFAULT_SOURCE", page, 36));
    form->addRow("Computed", boundMemo("FieldComputed", dm.Fields, "RDB$COMPUTED_SOURCE", page, 36));
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(new QLabel("Length", page));
    sizes->addWidget(boundText("FieldLength", dm.Fields, "RDB$FIELD_LENGTH", page));
    sizes->addWidget(new QLabel("Scale", page));
    sizes->addWidget(boundText("FieldScale", dm.Fields, "RDB$FIELD_SCALE", page));
    form->addRow(sizes);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(fieldsGrid, 1);
    layout->addLayout(form);
    return page;
}

QWidget* RelationsPage::buildDependencies() {
    db::DataSet& deps = app::DependenciesDM->Dependencies;
    auto* page = new QGroupBox("Dependencies", this);
    page->setObjectName("DependenciesGroup");
    // The dependency type column is turned into a readable label, with a null type passed as -1.
    auto* g = boundGrid("DependenciesGrid", deps,
                        {{"RDB$DEPENDENT_NAME", "Object", {}},
                         {"RDB$DEPENDENT_TYPE", "type",
                          [](const db::Value& v) { return q(codes::DependencyTypeLabel(static_cast<int>(v.asIntOr(-1)), codes::DependencyLabel::Grid)); }},
                         {"RDB$FIELD_NAME", "Field", {}}},
                        page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(g, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    // The target is worked out at click time from the current dependency's RDB$DEPENDENT_TYPE, so
    // one button jumps to whatever kind of object is selected, using its RDB$DEPENDENT_NAME.
    row->addWidget(jumpButton("DependencyJumpBtn", window_,
                              [&deps] { return app::DependencyJump(static_cast<int>(deps.value("RDB$DEPENDENT_TYPE").asIntOr(-1)), false); }, deps,
                              "RDB$DEPENDENT_NAME", page));
    layout->addLayout(row);
    return page;
}

QWidget* RelationsPage::buildConstraintsPage() {
    catalog::TRelationsDM& dm = *app::RelationsDM;
    auto* page = new QWidget(this);

    auto* showBox = new QGroupBox("Show", page);
    showBox->setObjectName("ShowConstraintGroup");
    // The group is kept as a member, and the button index is passed as the filter type to
    // SetRelationsConstraints.
    showGroup_ = new QButtonGroup(showBox);
    auto* showLayout = new QHBoxLayout(showBox);
    showLayout->setContentsMargins(4, 2, 4, 2);
    const auto& items = codes::ShowConstraintButtons();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        auto* b = new QRadioButton(q(items[static_cast<size_t>(i)]), showBox);
        showGroup_->addButton(b, i);
        showLayout->addWidget(b);
    }
    // The first button is checked before the idToggled connection below exists, so construction
    // does not call SetRelationsConstraints. This needs ShowConstraintButtons to have at least one
    // item, since button(0) is null otherwise.
    showGroup_->button(0)->setChecked(true);
    // The checked state decides, however it changed: a click, the keyboard or assistive technology.
    connect(showGroup_, &QButtonGroup::idToggled, this, [this](int type, bool checked) {
        // idToggled fires for the button going off and the one going on, and only the one going on
        // acts, so each change calls SetRelationsConstraints once with the new index.
        if (!checked) return;
        try {
            app::RelationsDM->SetRelationsConstraints(type);
        } catch (const std::exception& e) {
            // After a failed filter change the error is shown and the new button stays checked.
            showError(this, e);
        }
    });

    // Both rule combos share the ReferentialRules labels and select the label that
    // ReferentialRuleLabel gives for the stored rule text; the lambda captures locals by reference
    // and is used only inside this function.
    auto ruleCombo = [&](const char* objectName, const char* column) {
        return boundCombo(objectName, codes::ReferentialRules(), dm.RefConstraints, column,
                          [](const db::Value& v) { return q(codes::ReferentialRuleLabel(v.asString())); }, page);
    };
    auto* form = new QFormLayout;
    // Each name field has a jump button that goes to the object named in that same column of the
    // current row.
    form->addRow("Name", withButton(boundText("ConstraintNameEdit", dm.RelationConstraints, "RDB$CONSTRAINT_NAME", page),
                                    jumpButton("ConstraintJumpBtn", window_, JumpTarget::Constraint, dm.RelationConstraints,
                                               "RDB$CONSTRAINT_NAME", page)));
    form->addRow("Type", boundText("ConstraintTypeEdit", dm.RelationConstraints, "RDB$CONSTRAINT_TYPE", page));
    form->addRow("Index", withButton(boundText("ConstraintIndexEdit", dm.RelationConstraints, "RDB$INDEX_NAME", page),
                                     jumpButton("IndexJumpBtn", window_, JumpTarget::Index, dm.RelationConstraints,
                                                "RDB$INDEX_NAME", page)));
    // The trigger rows read RelConstraintTrigger, a separate data set from the constraint rows
    // above.
    form->addRow("Trig.", withButton(boundText("ConstraintTriggerEdit", dm.RelConstraintTrigger, "RDB$TRIGGER_NAME", page),
                                     jumpButton("TriggerJumpBtn", window_, JumpTarget::Trigger, dm.RelConstraintTrigger,
                                                "RDB$TRIGGER_NAME", page)));
    form->addRow(boundMemo("ConstraintTriggerSource", dm.RelConstraintTrigger, "RDB$TRIGGER_SOURCE", page, 40));
    form->addRow("r. Constraint", withButton(boundText("RefConstraintEdit", dm.RefConstraints, "RDB$CONST_NAME_UQ", page),
                                             jumpButton("RefConstraintJumpBtn", window_, JumpTarget::Constraint,
                                                        dm.RefConstraints, "RDB$CONST_NAME_UQ", page)));
    auto* rules = new QHBoxLayout;
    rules->addWidget(new QLabel("Update", page));
    rules->addWidget(ruleCombo("UpdateRuleCombo", "RDB$UPDATE_RULE"));
    rules->addWidget(new QLabel("Delete", page));
    rules->addWidget(ruleCombo("DeleteRuleCombo", "RDB$DELETE_RULE"));
    form->addRow(rules);
    // The referenced table and its index come from RefConstInd, so they show the row that data set
    // is on.
    form->addRow("r. Table", withButton(boundText("RefTableEdit", dm.RefConstInd, "RDB$RELATION_NAME", page),
                                        jumpButton("RefTableJumpBtn", window_, JumpTarget::Relation, dm.RefConstInd,
                                                   "RDB$RELATION_NAME", page)));
    form->addRow("R. Index Constr.", withButton(boundText("RefIndexConstraintEdit", dm.RefConstInd, "RDB$INDEX_NAME", page),
                                                jumpButton("RefIndexJumpBtn", window_, JumpTarget::Constraint,
                                                           dm.RefConstInd, "RDB$INDEX_NAME", page)));
    auto* segments = new QHBoxLayout;
    // The constraint's own fields and the referenced fields sit side by side in two grids.
    segments->addWidget(boundGrid("ConstraintSegmentsGrid", dm.RelConstIndexSegInformation, {{"RDB$FIELD_NAME", "Fields", {}}}, page));
    segments->addWidget(boundGrid("RefConstraintSegmentsGrid", dm.RefConstIndexSegment,
                                  {{"RDB$FIELD_NAME", "Referenced fields", {}}}, page));

    auto* body = new QHBoxLayout;
    // The constraint list takes one share of the width and the details two.
    body->addWidget(boundGrid("RelationConstraintsGrid", dm.RelationConstraints, {{"RDB$CONSTRAINT_NAME", "Constraint", {}}}, page), 1);
    auto* details = new QVBoxLayout;
    details->addLayout(form);
    details->addLayout(segments, 1);
    body->addLayout(details, 2);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(showBox);
    layout->addLayout(body, 1);
    return page;
}

QWidget* RelationsPage::buildIndexesPage() {
    catalog::TRelationsDM& dm = *app::RelationsDM;
    auto* page = new QWidget(this);
    auto* form = new QFormLayout;
    form->addRow("Index Name", withButton(boundText("IndexNameEdit", dm.RelationIndexes, "RDB$INDEX_NAME", page),
                                          jumpButton("IndexNameJumpBtn", window_, JumpTarget::Index, dm.RelationIndexes,
                                                     "RDB$INDEX_NAME", page)));
    form->addRow("Referenced Key", withButton(boundText("ReferencedKeyEdit", dm.RelationIndexes, "RDB$FOREIGN_KEY", page),
                                              jumpButton("ReferencedKeyJumpBtn", window_, JumpTarget::Index,
                                                         dm.RelationIndexes, "RDB$FOREIGN_KEY", page)));
    form->addRow("Description", withButton(boundMemo("IndexDescription", dm.RelationIndexes, "RDB$DESCRIPTION", page),
                                           expandButton("IndexExpandBtn", page, [this] {
                                               // Index descriptions open through
                                               // EditRelationIndexMemo instead of the generic
                                               // EditExpandMemo used for relations and fields.
                                               EditRelationIndexMemo(app::RelationsDM->RelationIndexes, this);
                                           })));
    form->addRow("Expression", boundMemo("IndexExpression", dm.RelationIndexes, "RDB$EXPRESSION_SOURCE", page));
    auto* checks = new QHBoxLayout;
    // Inactive and unique need a flag of exactly 1, while the system box is checked for any value
    // other than 0.
    checks->addWidget(boundCheck("IndexInactiveCheck", "inactive Index", dm.RelationIndexes, "RDB$INDEX_INACTIVE", isOne, page));
    checks->addWidget(boundCheck("IndexUniqueCheck", "Unique Index", dm.RelationIndexes, "RDB$UNIQUE_FLAG", isOne, page));
    checks->addWidget(boundCheck("IndexSystemCheck", "System Index", dm.RelationIndexes, "RDB$SYSTEM_FLAG", nonZero, page));
    form->addRow(checks);

    auto* details = new QVBoxLayout;
    details->addLayout(form);
    details->addWidget(boundGrid("RelationIndexFieldsGrid", dm.RelationIndexFields, {{"RDB$FIELD_NAME", "Fields", {}}}, page), 1);
    auto* layout = new QHBoxLayout(page);
    // The index list on the left takes one share of the width and its details two, the same split
    // as on the constraints tab.
    layout->addWidget(boundGrid("RelationIndexesGrid", dm.RelationIndexes, {{"RDB$INDEX_NAME", "Index", {}}}, page), 1);
    layout->addLayout(details, 2);
    return page;
}

}  // namespace app::ui
