#include "app/ui/relations_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/application.h"
#include "app/ib_master_dm.h"
#include "app/navigation.h"
#include "app/ui/frm_expand_memo.h"
#include "app/ui/hauptformular.h"
#include "app/ui/message_boxes.h"
#include "catalog/code_tables.h"
#include "catalog/dependencies_dm.h"
#include "catalog/relations_dm.h"
#include "catalog/ui/data_set_grid.h"
#include "catalog/ui/field_binding.h"
#include "catalog/ui/locate_edit.h"

namespace app::ui {

namespace codes = catalog::codes;
using catalog::ui::bindCheck;
using catalog::ui::bindCombo;
using catalog::ui::bindMemo;
using catalog::ui::bindRadio;
using catalog::ui::bindText;

namespace {

QLineEdit* field(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

QPlainTextEdit* memo(const char* name, QWidget* parent, int height = 48) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    m->setMaximumHeight(height);
    return m;
}

// Buttons whose actions come with later work: present, disabled.
QPushButton* laterButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setEnabled(false);
    return b;
}

catalog::ui::DataSetGrid* grid(const char* name, db::DataSet& ds, std::vector<catalog::ui::GridColumn> columns,
                               QWidget* parent) {
    auto* g = new catalog::ui::DataSetGrid(parent);
    g->setObjectName(name);
    g->bind(ds, std::move(columns));
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->verticalHeader()->hide();
    return g;
}

int intOf(const db::Value& v) { return v.isNull() ? -1 : static_cast<int>(v.asInt()); }

bool isZero(const db::Value& v) { return !v.isNull() && v.asInt() == 0; }
bool isOne(const db::Value& v) { return !v.isNull() && v.asInt() == 1; }
bool nonZero(const db::Value& v) { return !v.isNull() && v.asInt() != 0; }

// A radio group of labels in columns; button ids are the labels' indexes.
QButtonGroup* radioGroup(QGroupBox* box, const std::vector<std::string>& labels, int columns) {
    auto* group = new QButtonGroup(box);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(0);
    const int rows = (static_cast<int>(labels.size()) + columns - 1) / columns;
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
        auto* b = new QRadioButton(q(labels[static_cast<size_t>(i)]), box);
        b->setAttribute(Qt::WA_TransparentForMouseEvents);  // shows, never edits
        b->setFocusPolicy(Qt::NoFocus);
        group->addButton(b, i);
        layout->addWidget(b, i % rows, i / rows);
    }
    return group;
}

template <class F>
QPushButton* expandButton(const char* name, QWidget* parent, F&& onClick) {
    auto* b = new QPushButton("Expand", parent);
    b->setObjectName(name);
    QObject::connect(b, &QPushButton::clicked, parent, std::forward<F>(onClick));
    return b;
}

QHBoxLayout* withButton(QWidget* w, QPushButton* b) {
    auto* row = new QHBoxLayout;
    row->addWidget(w, 1);
    row->addWidget(b);
    return row;
}

}  // namespace

RelationsPage::RelationsPage(QWidget* parent) : QWidget(parent) {
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* locate = new catalog::ui::LocateEdit(left);
    locate->setObjectName("RelationLocate");
    locate->setPlaceholderText("Locate relation");
    locate->bind(app::RelationsDM->Relations, "RDB$RELATION_NAME");
    leftLayout->addWidget(locate);
    leftLayout->addWidget(grid("RelationsGrid", app::RelationsDM->Relations, {{"RDB$RELATION_NAME", "Relation", {}}}, left), 1);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(buildRelationPanel());
    auto* inner = new QTabWidget(right);
    inner->setObjectName("RelationDetailPages");
    inner->addTab(buildConstraintsPage(), "Constraints and References");
    inner->addTab(buildIndexesPage(), "Indexes");
    inner->setMinimumHeight(470);
    auto* dependencies = buildDependencies();
    dependencies->setMinimumHeight(150);
    rightLayout->addWidget(buildFieldsPanel());
    rightLayout->addWidget(dependencies);
    rightLayout->addWidget(inner, 1);
    rightLayout->addWidget(buildActions());

    // The details scroll, so that the window keeps its size on a small screen.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("RelationDetailsScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(right);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(scroll);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({170, 630});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(splitter);
}

void RelationsPage::connectJumps(THauptformular* window) {
    using app::JumpTarget;
    catalog::TRelationsDM& dm = *app::RelationsDM;
    window->registerLocate(JumpTarget::Relation, findChild<catalog::ui::LocateEdit*>("RelationLocate"));
    struct Jump {
        const char* button;
        std::function<JumpTarget()> target;
        db::DataSet* dataSet;
        const char* column;
    };
    auto fixed = [](JumpTarget t) { return [t] { return t; }; };
    db::DataSet& dependencies = app::DependenciesDM->Dependencies;
    const Jump jumps[] = {
        {"OwnerJumpBtn", fixed(JumpTarget::User), &dm.Relations, "RDB$OWNER_NAME"},
        {"DomainJumpBtn", fixed(JumpTarget::Domain), &dm.RelationFields, "RDB$FIELD_SOURCE"},
        {"DependencyJumpBtn",
         [&dependencies] { return app::DependencyJump(intOf(dependencies.value("RDB$DEPENDENT_TYPE")), false); },
         &dependencies, "RDB$DEPENDENT_NAME"},
        {"ConstraintJumpBtn", fixed(JumpTarget::Constraint), &dm.RelationConstraints, "RDB$CONSTRAINT_NAME"},
        {"IndexJumpBtn", fixed(JumpTarget::Index), &dm.RelationConstraints, "RDB$INDEX_NAME"},
        {"TriggerJumpBtn", fixed(JumpTarget::Trigger), &dm.RelConstraintTrigger, "RDB$TRIGGER_NAME"},
        {"RefConstraintJumpBtn", fixed(JumpTarget::Constraint), &dm.RefConstraints, "RDB$CONST_NAME_UQ"},
        {"RefTableJumpBtn", fixed(JumpTarget::Relation), &dm.RefConstInd, "RDB$RELATION_NAME"},
        {"RefIndexJumpBtn", fixed(JumpTarget::Constraint), &dm.RefConstInd, "RDB$INDEX_NAME"},
        {"IndexNameJumpBtn", fixed(JumpTarget::Index), &dm.RelationIndexes, "RDB$INDEX_NAME"},
        {"ReferencedKeyJumpBtn", fixed(JumpTarget::Index), &dm.RelationIndexes, "RDB$FOREIGN_KEY"},
    };
    for (const Jump& j : jumps) {
        auto* b = findChild<QPushButton*>(j.button);
        if (!b) continue;
        b->setEnabled(true);
        connect(b, &QPushButton::clicked, this, [window, j] {
            if (!j.dataSet->isOpen()) return;
            window->Jump(j.target(), j.dataSet->text(j.column));
        });
    }
}

QWidget* RelationsPage::buildRelationPanel() {
    db::DataSet& rel = app::RelationsDM->Relations;
    auto* box = new QWidget(this);
    auto* name = field("RelationNameEdit", box);
    bindText(name, rel, "RDB$RELATION_NAME");
    auto* owner = field("RelationOwnerEdit", box);
    bindText(owner, rel, "RDB$OWNER_NAME");
    auto* userDefined = new QCheckBox("User defined", box);
    userDefined->setObjectName("RelationUserDefined");
    bindCheck(userDefined, rel, "RDB$SYSTEM_FLAG", isZero);
    auto* desc = memo("RelationDescription", box);
    bindMemo(desc, rel, "RDB$DESCRIPTION");

    auto* form = new QFormLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow("Relation Name", name);
    auto* ownerRow = withButton(owner, laterButton("OwnerJumpBtn", "Jump", box));
    ownerRow->addWidget(userDefined);
    form->addRow("Owner", ownerRow);
    form->addRow("Description", withButton(desc, expandButton("RelationExpandBtn", box, [this] {
                      EditExpandMemo(app::RelationsDM->Relations, "RDB$DESCRIPTION", this);
                  })));
    return box;
}

QWidget* RelationsPage::buildFieldsPanel() {
    catalog::TRelationsDM& dm = *app::RelationsDM;
    auto* page = new QGroupBox("Fields", this);
    page->setObjectName("FieldsGroup");
    auto* fieldsGrid = grid("RelationFieldsGrid", dm.RelationFields, {{"RDB$FIELD_NAME", "Field", {}}}, page);

    auto* userDefined = new QCheckBox("User defined", page);
    userDefined->setObjectName("FieldUserDefined");
    bindCheck(userDefined, dm.RelationFields, "RDB$SYSTEM_FLAG", isZero);
    auto* desc = memo("FieldDescription", page);
    bindMemo(desc, dm.RelationFields, "RDB$DESCRIPTION");
    auto* domain = new QComboBox(page);
    domain->setObjectName("FieldDomain");
    domain->setEditable(true);
    domain->lineEdit()->setReadOnly(true);
    bindCombo(domain, dm.RelationFields, "RDB$FIELD_SOURCE", [](const db::Value& v) { return q(v.asString()); });

    auto* typeBox = new QGroupBox("Field Type", page);
    typeBox->setObjectName("FieldTypeGroup");
    std::vector<std::string> typeLabels;
    for (const auto& t : codes::FieldTypes()) typeLabels.emplace_back(t.relationPage);
    bindRadio(radioGroup(typeBox, typeLabels, 4), dm.Fields, "RDB$FIELD_TYPE",
              [](const db::Value& v) { return codes::FieldTypeButton(intOf(v)); });
    auto* subTypeBox = new QGroupBox("Blob Sub Type", page);
    subTypeBox->setObjectName("BlobSubTypeGroup");
    bindRadio(radioGroup(subTypeBox, codes::BlobSubTypeButtons(codes::SubTypeLabel::RelationPage), 5), dm.Fields,
              "RDB$FIELD_SUB_TYPE", [&dm](const db::Value& v) {
                  // Only blobs have a sub-type worth showing.
                  if (dm.Fields.value("RDB$FIELD_TYPE").isNull() || dm.Fields.value("RDB$FIELD_TYPE").asInt() != 261) return -1;
                  return codes::BlobSubTypeButton(intOf(v), codes::SubTypeLabel::RelationPage);
              });

    auto* def = memo("FieldDefault", page, 36);
    bindMemo(def, dm.Fields, "RDB$DEFAULT_SOURCE");
    auto* computed = memo("FieldComputed", page, 36);
    bindMemo(computed, dm.Fields, "RDB$COMPUTED_SOURCE");
    auto* length = field("FieldLength", page);
    bindText(length, dm.Fields, "RDB$FIELD_LENGTH");
    auto* scale = field("FieldScale", page);
    bindText(scale, dm.Fields, "RDB$FIELD_SCALE");

    auto* form = new QFormLayout;
    form->addRow(userDefined);
    form->addRow("Description", withButton(desc, expandButton("FieldExpandBtn", page, [this] {
                      EditExpandMemo(app::RelationsDM->RelationFields, "RDB$DESCRIPTION", this);
                  })));
    form->addRow("Domain", withButton(domain, laterButton("DomainJumpBtn", "Jump", page)));
    form->addRow(typeBox);
    form->addRow(subTypeBox);
    form->addRow("Default", def);
    form->addRow("Computed", computed);
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(new QLabel("Length", page));
    sizes->addWidget(length);
    sizes->addWidget(new QLabel("Scale", page));
    sizes->addWidget(scale);
    form->addRow(sizes);

    fieldsGrid->setMinimumHeight(120);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(fieldsGrid, 1);
    layout->addLayout(form);
    return page;
}

QWidget* RelationsPage::buildDependencies() {
    auto* page = new QGroupBox("Dependencies", this);
    page->setObjectName("DependenciesGroup");
    auto* g = grid("DependenciesGrid", app::DependenciesDM->Dependencies,
                   {{"RDB$DEPENDENT_NAME", "Object", {}},
                    {"RDB$DEPENDENT_TYPE", "type",
                     [](const db::Value& v) { return q(codes::DependencyTypeLabel(intOf(v), codes::DependencyLabel::Grid)); }},
                    {"RDB$FIELD_NAME", "Field", {}}},
                   page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(g, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(laterButton("DependencyJumpBtn", "Jump", page));
    layout->addLayout(row);
    return page;
}

QWidget* RelationsPage::buildConstraintsPage() {
    catalog::TRelationsDM& dm = *app::RelationsDM;
    auto* page = new QWidget(this);

    auto* showBox = new QGroupBox("Show", page);
    showBox->setObjectName("ShowConstraintGroup");
    showGroup_ = new QButtonGroup(showBox);
    auto* showLayout = new QHBoxLayout(showBox);
    showLayout->setContentsMargins(4, 2, 4, 2);
    const auto& items = codes::ShowConstraintButtons();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        auto* b = new QRadioButton(q(items[static_cast<size_t>(i)]), showBox);
        showGroup_->addButton(b, i);
        showLayout->addWidget(b);
    }
    showGroup_->button(0)->setChecked(true);
    connect(showGroup_, &QButtonGroup::idClicked, this, [this](int type) {
        try {
            app::RelationsDM->SetRelationsConstraints(type);
        } catch (const std::exception& e) {
            showError(this, e);
        }
    });

    auto* list = grid("RelationConstraintsGrid", dm.RelationConstraints, {{"RDB$CONSTRAINT_NAME", "Constraint", {}}}, page);

    auto* name = field("ConstraintNameEdit", page);
    bindText(name, dm.RelationConstraints, "RDB$CONSTRAINT_NAME");
    auto* type = field("ConstraintTypeEdit", page);
    bindText(type, dm.RelationConstraints, "RDB$CONSTRAINT_TYPE");
    auto* index = field("ConstraintIndexEdit", page);
    bindText(index, dm.RelationConstraints, "RDB$INDEX_NAME");
    auto* trig = field("ConstraintTriggerEdit", page);
    bindText(trig, dm.RelConstraintTrigger, "RDB$TRIGGER_NAME");
    auto* trigSource = memo("ConstraintTriggerSource", page, 40);
    bindMemo(trigSource, dm.RelConstraintTrigger, "RDB$TRIGGER_SOURCE");
    auto* refConstraint = field("RefConstraintEdit", page);
    bindText(refConstraint, dm.RefConstraints, "RDB$CONST_NAME_UQ");
    auto ruleCombo = [&](const char* objectName, const char* column) {
        auto* c = new QComboBox(page);
        c->setObjectName(objectName);
        for (const auto& r : codes::ReferentialRules()) c->addItem(q(r));
        c->setEnabled(false);
        bindCombo(c, dm.RefConstraints, column, [](const db::Value& v) { return q(codes::ReferentialRuleLabel(v.asString())); });
        return c;
    };
    auto* updateRule = ruleCombo("UpdateRuleCombo", "RDB$UPDATE_RULE");
    auto* deleteRule = ruleCombo("DeleteRuleCombo", "RDB$DELETE_RULE");
    auto* refTable = field("RefTableEdit", page);
    bindText(refTable, dm.RefConstInd, "RDB$RELATION_NAME");
    auto* refIndex = field("RefIndexConstraintEdit", page);
    bindText(refIndex, dm.RefConstInd, "RDB$INDEX_NAME");

    auto* ownSegments = grid("ConstraintSegmentsGrid", dm.RelConstIndexSegInformation, {{"RDB$FIELD_NAME", "Fields", {}}}, page);
    auto* refSegments = grid("RefConstraintSegmentsGrid", dm.RefConstIndexSegment, {{"RDB$FIELD_NAME", "Referenced fields", {}}}, page);

    auto* form = new QFormLayout;
    form->addRow("Name", withButton(name, laterButton("ConstraintJumpBtn", "Jump", page)));
    form->addRow("Type", type);
    form->addRow("Index", withButton(index, laterButton("IndexJumpBtn", "Jump", page)));
    form->addRow("Trig.", withButton(trig, laterButton("TriggerJumpBtn", "Jump", page)));
    form->addRow(trigSource);
    form->addRow("r. Constraint", withButton(refConstraint, laterButton("RefConstraintJumpBtn", "Jump", page)));
    auto* rules = new QHBoxLayout;
    rules->addWidget(new QLabel("Update", page));
    rules->addWidget(updateRule);
    rules->addWidget(new QLabel("Delete", page));
    rules->addWidget(deleteRule);
    form->addRow(rules);
    form->addRow("r. Table", withButton(refTable, laterButton("RefTableJumpBtn", "Jump", page)));
    form->addRow("R. Index Constr.", withButton(refIndex, laterButton("RefIndexJumpBtn", "Jump", page)));
    auto* segments = new QHBoxLayout;
    segments->addWidget(ownSegments);
    segments->addWidget(refSegments);

    auto* body = new QHBoxLayout;
    body->addWidget(list, 1);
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
    auto* list = grid("RelationIndexesGrid", dm.RelationIndexes, {{"RDB$INDEX_NAME", "Index", {}}}, page);
    auto* name = field("IndexNameEdit", page);
    bindText(name, dm.RelationIndexes, "RDB$INDEX_NAME");
    auto* refKey = field("ReferencedKeyEdit", page);
    bindText(refKey, dm.RelationIndexes, "RDB$FOREIGN_KEY");
    auto* desc = memo("IndexDescription", page);
    bindMemo(desc, dm.RelationIndexes, "RDB$DESCRIPTION");
    auto* expression = memo("IndexExpression", page);
    bindMemo(expression, dm.RelationIndexes, "RDB$EXPRESSION_SOURCE");
    auto* columns = grid("RelationIndexFieldsGrid", dm.RelationIndexFields, {{"RDB$FIELD_NAME", "Fields", {}}}, page);
    auto* inactive = new QCheckBox("inactive Index", page);
    inactive->setObjectName("IndexInactiveCheck");
    bindCheck(inactive, dm.RelationIndexes, "RDB$INDEX_INACTIVE", isOne);
    auto* unique = new QCheckBox("Unique Index", page);
    unique->setObjectName("IndexUniqueCheck");
    bindCheck(unique, dm.RelationIndexes, "RDB$UNIQUE_FLAG", isOne);
    auto* system = new QCheckBox("System Index", page);
    system->setObjectName("IndexSystemCheck");
    bindCheck(system, dm.RelationIndexes, "RDB$SYSTEM_FLAG", nonZero);
    for (QCheckBox* c : {inactive, unique, system}) {
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        c->setFocusPolicy(Qt::NoFocus);
    }

    auto* form = new QFormLayout;
    form->addRow("Index Name", withButton(name, laterButton("IndexNameJumpBtn", "Jump", page)));
    form->addRow("Referenced Key", withButton(refKey, laterButton("ReferencedKeyJumpBtn", "Jump", page)));
    form->addRow("Description", withButton(desc, expandButton("IndexExpandBtn", page, [this] {
                      EditRelationIndexMemo(app::RelationsDM->RelationIndexes, this);
                  })));
    form->addRow("Expression", expression);
    auto* checks = new QHBoxLayout;
    checks->addWidget(inactive);
    checks->addWidget(unique);
    checks->addWidget(system);
    form->addRow(checks);

    auto* details = new QVBoxLayout;
    details->addLayout(form);
    details->addWidget(columns, 1);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(list, 1);
    layout->addLayout(details, 2);
    return page;
}

QWidget* RelationsPage::buildActions() {
    auto* box = new QWidget(this);
    auto* layout = new QGridLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const std::pair<const char*, const char*> actions[] = {
        {"NewRelationBtn", "New"},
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
        {"ViewEditDataBtn", "View / Edit Data"},
    };
    int i = 0;
    for (const auto& [name, caption] : actions) {
        layout->addWidget(laterButton(name, caption, box), i / 3, i % 3);
        ++i;
    }
    return box;
}

}  // namespace app::ui
