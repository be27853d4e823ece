// The relation model's rules: defaults of new rows, links between its tables, cascading deletes,
// refused deletes, the normalisation of posted columns and the new relation window's hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/designer_test_support.h"
#include "designer/virtual_data_dm.h"

using designer::TVirtualDataDM;
using designertest::add;
using designertest::change;
using designertest::column;
using designertest::ScriptedDialogs;
using Lines = std::vector<std::string>;

namespace {

// Each test gets its own TVirtualDataDM with an open model and scripted dialogs that answer yes.
class ModelRules : public ::testing::Test {
protected:
    void SetUp() override {
        dm.SetDialogs(&dialogs);
        dm.OpenModel();
    }
    ScriptedDialogs dialogs;
    TVirtualDataDM dm;
};

// The default name is CK_, then the first six characters of the relation upper-cased, then _ and
// the column upper-cased, cut to 31 characters. For example, "orders_2024" gives ORDERS, and with
// AMOUNT that makes CK_ORDERS_AMOUNT. In the last case, CK_RELATI_ is 10 characters, so only 21 of
// the column remain.
TEST_F(ModelRules, NewCheckRowsTakeTheColumnAndADefaultName) {
    struct Case {
        const char* relation;
        const char* column;
        const char* name;
    } cases[] = {
        {"T", "A", "CK_T_A"},
        {"orders_2024", "amount", "CK_ORDERS_AMOUNT"},
        {"ABCDEFGHIJ", "X", "CK_ABCDEF_X"},
        {"\xC3\x84rger_und_mehr", "x", "CK_\xC3\x84RGER__X"},  // six characters, not six bytes
        {"RELATION", "A_RATHER_LONG_COLUMN_NAME_HERE", "CK_RELATI_A_RATHER_LONG_COLUMN_"},  // cut to 31
    };
    for (const auto& c : cases) {
        dm.CloseModel();
        // The model is reopened for each case, so the new relation row is the only one.
        dm.OpenModel();
        add(dm.RelationProps, {{"RELATION_NAME", c.relation}});
        // OTHER is added first, so the check must take the current field row rather than the
        // first.
        add(dm.RelationFields, {{"NAME", "OTHER"}});
        add(dm.RelationFields, {{"NAME", c.column}});
        // The row is only inserted, not posted, so the fields read are those filled in at
        // insertion.
        dm.CheckPropsStandard.insert();
        EXPECT_EQ(dm.CheckPropsStandard.text("FIELDNAME"), c.column);
        EXPECT_EQ(dm.CheckPropsStandard.text("CNNAME"), c.name) << c.relation;
        dm.CheckPropsStandard.post();
    }
}

TEST_F(ModelRules, NewDetailRowsTakeTheirOwnersName) {
    add(dm.RelationProps, {{"RELATION_NAME", "T"}});
    add(dm.RelationFields, {{"NAME", "A"}});
    // A check row posted with no values of its own still takes its owner's column name.
    add(dm.CheckPropsStandard, {});
    add(dm.CheckPropValues, {{"VALUE", "1"}});
    add(dm.CheckPropListValues, {{"VALUE", "2"}});
    add(dm.IndexProps, {{"NAME", "IX1"}});
    add(dm.IndexFields, {{"FIELDNAME", "A"}});
    add(dm.FKeyProps, {{"KEYNAME", "FK1"}});
    add(dm.FKeyFieldProps, {{"CFIELDNAME", "A"}});
    const struct {
        memtable::Table& table;
        const char* field;
        const char* owner;
    } cases[] = {{dm.CheckPropValues, "FIELDNAME", "A"},
                 {dm.CheckPropListValues, "FIELDNAME", "A"},
                 {dm.IndexFields, "INDEXNAME", "IX1"},
                 {dm.FKeyFieldProps, "KEYNAME", "FK1"}};
    // Each detail holds one row, so its joined column is just the owner's key value.
    for (const auto& c : cases) EXPECT_EQ(column(c.table, c.field), c.owner) << c.table.name();
}

TEST_F(ModelRules, DetailTablesFollowTheirOwners) {
    add(dm.RelationProps, {{"RELATION_NAME", "T"}});
    for (const char* name : {"A", "B", "C"}) {
        add(dm.RelationFields, {{"NAME", name}});
        // B gets no check row. Locating it must then show empty check and value rows.
        if (std::string(name) != "B") {
            add(dm.CheckPropsStandard, {{"MINIMUM", name}});
            add(dm.CheckPropValues, {{"VALUE", name}});
        }
    }
    struct Step {
        const char* column;
        const char* checkRow;
        const char* values;
    } steps[] = {{"A", "A", "A"}, {"B", "", ""}, {"C", "C", "C"}};
    for (const auto& s : steps) {
        // Making a field row current filters the check rows and their values to that column.
        dm.RelationFields.locate("NAME", s.column);
        EXPECT_EQ(dm.CheckPropsStandard.text("FIELDNAME"), s.checkRow) << s.column;
        EXPECT_EQ(column(dm.CheckPropValues, "VALUE"), s.values) << s.column;
    }

    // Moving to another key makes its first pair current.
    add(dm.FKeyProps, {{"KEYNAME", "FK1"}});
    add(dm.FKeyFieldProps, {{"CFIELDNAME", "A"}});
    add(dm.FKeyFieldProps, {{"CFIELDNAME", "B"}});
    add(dm.FKeyProps, {{"KEYNAME", "FK2"}});
    add(dm.FKeyFieldProps, {{"CFIELDNAME", "C"}});
    dm.FKeyProps.first();
    // Both pairs of FK1 are visible, yet the current pair is its first, A.
    EXPECT_EQ(column(dm.FKeyFieldProps, "CFIELDNAME"), "A B");
    EXPECT_EQ(dm.FKeyFieldProps.text("CFIELDNAME"), "A");
    dm.FKeyProps.next();
    EXPECT_EQ(dm.FKeyFieldProps.text("CFIELDNAME"), "C");

    // The index columns follow their index only while they are open.
    dm.IndexFields.close();
    dm.IndexFields.open();
    add(dm.IndexProps, {{"NAME", "IX1"}});
    add(dm.IndexFields, {{"FIELDNAME", "A"}});
    add(dm.IndexProps, {{"NAME", "IX2"}});
    EXPECT_EQ(column(dm.IndexFields, "FIELDNAME"), "");
    dm.IndexFields.close();
    // Once closed, IndexFields no longer has a master.
    EXPECT_EQ(dm.IndexFields.master(), nullptr);

    // Closing the check rows closes their value and list rows; opening opens them.
    dm.CheckPropsStandard.close();
    EXPECT_FALSE(dm.CheckPropValues.isOpen());
    EXPECT_FALSE(dm.CheckPropListValues.isOpen());
    dm.CheckPropsStandard.open();
    EXPECT_TRUE(dm.CheckPropValues.isOpen());
    EXPECT_TRUE(dm.CheckPropListValues.isOpen());
}

TEST_F(ModelRules, DeletingAnOwnerDeletesItsDetails) {
    add(dm.RelationProps, {{"RELATION_NAME", "T"}});
    for (const char* name : {"A", "B"}) {
        add(dm.RelationFields, {{"NAME", name}});
        add(dm.CheckPropsStandard, {});
        add(dm.CheckPropValues, {{"VALUE", "1"}});
        add(dm.CheckPropValues, {{"VALUE", "2"}});
        add(dm.CheckPropListValues, {{"VALUE", "3"}});
    }
    for (const char* name : {"IX1", "IX2"}) {
        add(dm.IndexProps, {{"NAME", name}});
        add(dm.IndexFields, {{"FIELDNAME", "A"}});
        add(dm.IndexFields, {{"FIELDNAME", "B"}});
    }
    for (const char* name : {"FK1", "FK2"}) {
        add(dm.FKeyProps, {{"KEYNAME", name}});
        add(dm.FKeyFieldProps, {{"CFIELDNAME", "A"}});
    }

    // The before and after counts use storedRowCount, which covers every row whatever the filter.
    // Two indices with two columns each give 4 stored rows, and removing IX1 leaves 2. For the
    // checks, 2 list rows and 4 value rows become 1 and 2 once A's check row goes.
    struct Case {
        memtable::Table& owner;
        const char* key;
        const char* value;
        std::vector<memtable::Table*> details;
        std::vector<size_t> before, after;
    } cases[] = {
        {dm.IndexProps, "NAME", "IX1", {&dm.IndexFields}, {4}, {2}},
        {dm.FKeyProps, "KEYNAME", "FK2", {&dm.FKeyFieldProps}, {2}, {1}},
        {dm.CheckPropsStandard, "FIELDNAME", "A", {&dm.CheckPropListValues, &dm.CheckPropValues}, {2, 4}, {1, 2}},
    };
    for (auto& c : cases) {
        // The check rows are filtered by the current field, which is B after setup. A must
        // therefore be located first, or its check row could not be found.
        if (&c.owner == &dm.CheckPropsStandard) dm.RelationFields.locate("NAME", c.value);
        ASSERT_TRUE(c.owner.locate(c.key, c.value)) << c.value;
        for (size_t i = 0; i < c.details.size(); ++i)
            EXPECT_EQ(c.details[i]->storedRowCount(), c.before[i]) << c.value;
        c.owner.remove();
        for (size_t i = 0; i < c.details.size(); ++i) {
            EXPECT_EQ(c.details[i]->storedRowCount(), c.after[i]) << c.value;
            // This is the column through which each detail table names its owner.
            const char* field = c.details[i] == &dm.IndexFields ? "INDEXNAME"
                                : c.details[i] == &dm.FKeyFieldProps ? "KEYNAME" : "FIELDNAME";
            // No stored detail row may still carry the removed owner's name.
            for (size_t r = 0; r < c.details[i]->storedRowCount(); ++r)
                EXPECT_NE(c.details[i]->storedValue(r, field).asString(), c.value) << c.details[i]->name();
        }
    }
    EXPECT_EQ(column(dm.IndexProps, "NAME"), "IX2");
    EXPECT_EQ(column(dm.FKeyProps, "KEYNAME"), "FK1");
    // The cascading deletes neither show a message nor ask for confirmation.
    EXPECT_TRUE(dialogs.messages.empty());
}

// A column referred to by an index, or by a key as its child column, refuses deletion and shows
// one message.
TEST_F(ModelRules, AColumnInUseCannotBeDeleted) {
    add(dm.RelationProps, {{"RELATION_NAME", "T"}});
    for (const char* name : {"A", "B", "C", "D"}) add(dm.RelationFields, {{"NAME", name}});
    add(dm.IndexProps, {{"NAME", "IX_T_A"}});
    add(dm.IndexFields, {{"FIELDNAME", "A"}});
    add(dm.FKeyProps, {{"KEYNAME", "FK_T_P"}});
    add(dm.FKeyFieldProps, {{"CFIELDNAME", "B"}, {"PFIELDNAME", "C"}});
    add(dm.IndexProps, {{"NAME", "IX_T_B"}});  // the index first: it is named before the key
    add(dm.IndexFields, {{"FIELDNAME", "B"}});
    add(dm.FKeyProps, {{"KEYNAME", "FK_T_Q"}});
    add(dm.FKeyFieldProps, {{"CFIELDNAME", "D"}});

    struct Case {
        const char* column;
        const char* message;  // null: deleted
    } cases[] = {
        {"A", "You must delete dependent index IX_T_A before you delete this Field "},
        {"B", "You must delete dependent index IX_T_B before you delete this Field "},
        {"D", "You must delete dependent foreign key  FK_T_Q before you delete this Field "},
        {"C", nullptr},  // only a parent column of a key
    };
    for (const auto& c : cases) {
        dialogs.messages.clear();
        ASSERT_TRUE(dm.RelationFields.locate("NAME", c.column));
        if (c.message) {
            dm.RelationFields.edit();  // a pending edit is dropped, the row stays as it was
            dm.RelationFields.setValue("TYPE", 7);
            // The refusal comes as memtable::Abort, thrown after exactly one message has been
            // shown.
            EXPECT_THROW(dm.RelationFields.remove(), memtable::Abort) << c.column;
            EXPECT_EQ(dialogs.messages, Lines{c.message});
            EXPECT_TRUE(dm.RelationFields.locate("NAME", c.column));
            // TYPE is still NULL, so the edit made before the refused delete was not kept.
            EXPECT_TRUE(dm.RelationFields.value("TYPE").isNull());
        } else {
            dm.RelationFields.remove();
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_FALSE(dm.RelationFields.locate("NAME", c.column));
        }
    }
    // Only C is gone, and the other columns keep their order.
    EXPECT_EQ(column(dm.RelationFields, "NAME"), "A B D");
}

// Normalising happens only while NewRelationWindowOpen is set. With the window closed, the post
// keeps the values as given and shows no message.
TEST_F(ModelRules, PostedColumnsAreNormalisedWhileTheNewRelationWindowIsOpen) {
    struct Case {
        designertest::Values column;
        const char* after;  // SUBTYPE LENGTH PRECISION after the post, or the refusal
        const char* message;
    } cases[] = {
        {{{"TYPE", 1}, {"SUBTYPE", 1}, {"LENGTH", 5}}, "1 5 -", "Warning, you have defined a Blob with an unsepecified Subtype"},
        {{{"TYPE", 1}, {"SUBTYPE", 0}}, "0 - -", nullptr},
        {{{"TYPE", 9}, {"SUBTYPE", 2}, {"LENGTH", 20}, {"PRECISION", 3}}, "- 20 3", nullptr},
        {{{"TYPE", 4}, {"LENGTH", 9}, {"PRECISION", 2}}, "- 9 2", nullptr},
        {{{"TYPE", 9}}, "refused", "Error : Length needet for a Varchar or a Decimal definition."},
        {{{"TYPE", 4}, {"LENGTH", 0}, {"PRECISION", 2}}, "refused",
         "Error : Length needet for a Varchar or a Decimal definition."},
        {{{"TYPE", 2}, {"SUBTYPE", 1}, {"LENGTH", 10}, {"PRECISION", 1}}, "- 10 -", nullptr},
        {{{"TYPE", 7}, {"SUBTYPE", 1}, {"LENGTH", 4}, {"PRECISION", 2}}, "- - -", nullptr},
        {{{"TYPE", 3}, {"SUBTYPE", -1}, {"LENGTH", 4}, {"PRECISION", 0}}, "-1 - 0", nullptr},
        {{{"TYPE", 12}, {"LENGTH", 8}}, "- - -", nullptr},
        {{{"TYPE", 99}, {"SUBTYPE", 1}, {"LENGTH", 4}}, "1 4 -", nullptr},
        {{{"LENGTH", 4}}, "- 4 -", nullptr},
        {{{"TYPE", 9}, {"DOMAIN", "D_NAME"}, {"SUBTYPE", 1}}, "1 - -", nullptr},
    };
    // Renders SUBTYPE LENGTH PRECISION of the current field row, with "-" for NULL, as in "1 5 -".
    auto state = [this] {
        std::string out;
        for (const char* f : {"SUBTYPE", "LENGTH", "PRECISION"}) {
            const db::Value v = dm.RelationFields.value(f);
            out += (out.empty() ? "" : " ") + (v.isNull() ? std::string("-") : v.asString());
        }
        return out;
    };
    for (bool windowOpen : {true, false}) {
        dm.NewRelationWindowOpen = windowOpen;
        for (const auto& c : cases) {
            dialogs.messages.clear();
            dm.RelationFields.append();
            dm.RelationFields.setValue("NAME", "F");
            for (const auto& [field, value] : c.column) dm.RelationFields.setValue(field, value);
            // The values are recorded before the post, so the closed-window pass can expect them
            // unchanged.
            const std::string given = state();
            if (windowOpen && std::string(c.after) == "refused") {
                // A refused post leaves the row in Insert state. Cancelling it lets the next case
                // append a fresh row.
                EXPECT_THROW(dm.RelationFields.post(), memtable::Abort);
                EXPECT_EQ(dm.RelationFields.state(), db::DataSetState::Insert);
                dm.RelationFields.cancel();
            } else {
                dm.RelationFields.post();
                EXPECT_EQ(state(), windowOpen ? std::string(c.after) : given) << given;
            }
            // A message is expected only while the window is open and the case names one.
            EXPECT_EQ(dialogs.messages, windowOpen && c.message ? Lines{c.message} : Lines{}) << given;
        }
    }
}

// The hooks fire only while the new relation window is open. A relation row insert and each posted
// column insert are heard, and the last column's delete is heard as no columns.
TEST_F(ModelRules, TheNewRelationWindowHearsAboutRowsAndColumns) {
    std::vector<std::string> heard;
    dm.OnRelationRowInserted = [&] { heard.push_back("relation"); };
    dm.OnColumnInserted = [&] { heard.push_back("column"); };
    dm.OnLastColumnDeleted = [&] { heard.push_back("no columns"); };

    // With the window closed, the insert, the post and the delete are all silent.
    add(dm.RelationProps, {{"RELATION_NAME", "T0"}});  // window closed: nothing heard
    add(dm.RelationFields, {{"NAME", "X"}});
    dm.RelationFields.remove();
    EXPECT_TRUE(heard.empty());

    // The model is reopened so the second part starts with no rows.
    dm.CloseModel();
    dm.OpenModel();
    dm.NewRelationWindowOpen = true;
    add(dm.RelationProps, {{"RELATION_NAME", "T"}});
    add(dm.RelationFields, {{"NAME", "A"}});
    // The insert puts B before A, and its post is heard as a second column.
    dm.RelationFields.insert();  // before A
    dm.RelationFields.setValue("NAME", "B");
    dm.RelationFields.post();
    EXPECT_EQ(column(dm.RelationFields, "NAME"), "B A");
    // The first remove deletes the current row, B, with A still left. Only the second remove,
    // which empties the table, is heard.
    dm.RelationFields.remove();
    dm.RelationFields.remove();
    EXPECT_EQ(heard, (Lines{"relation", "column", "column", "no columns"}));
}

}  // namespace
