// The in-memory table: row order and the current row, field types and required fields, filter,
// sort, master link, row events and refusals, and the JSON round trip.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "db/error.h"
#include "memtable/table.h"
#include "support/test_db.h"

using memtable::FieldDef;
using memtable::FieldType;
using memtable::Table;

namespace {

// The visible rows' values of one field, joined by blanks ("-" for NULL).
std::string column(const Table& t, const char* field) {
    std::string out;
    const int f = t.fieldIndex(field);
    for (size_t r = 0; r < t.rowCount(); ++r) {
        // value(r, f) reads the r-th visible row, after filter and sort; rowCount counts only
        // those rows.
        const db::Value v = t.value(r, f);
        out += (r ? " " : "") + (v.isNull() ? std::string("-") : v.asString());
    }
    return out;
}

// post throws when a required field is left empty, so the rows given must set NAME for itemFields
// tables.
void appendRow(Table& t, std::initializer_list<std::pair<const char*, db::Value>> values) {
    t.append();
    for (const auto& [field, value] : values) t.setValue(field, value);
    t.post();
}

// Each FieldDef is name, type, size, required and default. NAME holds 10 bytes and is required;
// DONE defaults to false; the others have no default.
std::vector<FieldDef> itemFields() {
    return {{"NAME", FieldType::String, 10, true, {}},
            {"POS", FieldType::Integer, 0, false, {}},
            {"PRICE", FieldType::Float, 0, false, {}},
            {"DONE", FieldType::Boolean, 0, false, false},
            {"NOTE", FieldType::Memo, 0, false, {}}};
}

TEST(MemTable, InsertGoesBeforeTheCurrentRowAndAppendAfterTheLast) {
    Table t("Items", itemFields());
    t.open();
    for (const char* n : {"A", "B", "C"}) appendRow(t, {{"NAME", n}});
    t.moveTo(1);
    ASSERT_EQ(t.text("NAME"), "B");

    // Inserting at row 1 puts the new row before B and keeps the current index at 1.
    t.insert();
    EXPECT_EQ(t.state(), db::DataSetState::Insert);
    EXPECT_EQ(t.currentRow(), 1);
    EXPECT_EQ(column(t, "NAME"), "A - B C");  // the new row shows at its place while inserted
    t.setValue("NAME", "D");
    t.post();
    EXPECT_EQ(column(t, "NAME"), "A D B C");
    EXPECT_EQ(t.text("NAME"), "D");

    // Cancelling an insert returns to the row that was current; append adds at the end.
    t.moveTo(2);
    // Row 2 is B. Cancelling the insert drops X and makes B current again at index 2.
    t.insert();
    t.setValue("NAME", "X");
    t.cancel();
    EXPECT_EQ(column(t, "NAME"), "A D B C");
    EXPECT_EQ(t.text("NAME"), "B");
    appendRow(t, {{"NAME", "E"}});
    EXPECT_EQ(column(t, "NAME"), "A D B C E");
    // The appended E sits at index 4, after C at 3.
    EXPECT_EQ(t.currentRow(), 4);

    // Edit keeps the old values until post; cancel restores them; delete moves to the next row.
    t.moveTo(1);
    t.edit();
    t.setValue("NAME", "DD");
    EXPECT_EQ(t.text("NAME"), "DD");
    t.cancel();
    EXPECT_EQ(t.text("NAME"), "D");
    // Removing D at index 1 moves B up into that index, and B becomes current.
    t.remove();
    EXPECT_EQ(column(t, "NAME"), "A B C E");
    EXPECT_EQ(t.text("NAME"), "B");

    // Closing drops the rows; opening again gives an empty table.
    t.close();
    // A closed table gives NULL for a field rather than throwing.
    EXPECT_EQ(t.value("NAME"), db::Value());
    t.open();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.eof());
}

TEST(MemTable, NavigationWalksTheRowsAndSettlesAPendingEdit) {
    Table t("Items", itemFields());
    t.open();
    for (const char* n : {"A", "B", "C"}) appendRow(t, {{"NAME", n}});
    std::string walked;
    // The loop stops when next() runs past C. The current row stays on C, as it does on A after
    // the backward walk.
    for (t.first(); !t.eof(); t.next()) walked += t.text("NAME");
    EXPECT_EQ(walked, "ABC");
    EXPECT_EQ(t.text("NAME"), "C");
    walked.clear();
    for (t.last(); !t.bof(); t.prior()) walked += t.text("NAME");
    EXPECT_EQ(walked, "CBA");

    // A modified row is posted when the cursor moves; an inserted row nobody touched goes away.
    t.edit();
    t.setValue("NAME", "A2");
    t.next();
    EXPECT_EQ(column(t, "NAME"), "A2 B C");
    // An untouched inserted row is dropped on the move, so its empty required NAME is never
    // refused.
    t.insert();
    t.first();
    EXPECT_EQ(column(t, "NAME"), "A2 B C");
    EXPECT_TRUE(t.locate("NAME", "C"));
    EXPECT_FALSE(t.locate("NAME", "Z"));
    EXPECT_EQ(t.text("NAME"), "C");
    // The bookmark keeps pointing at C while the cursor moves away.
    const Table::Bookmark c = t.bookmark();
    t.first();
    EXPECT_TRUE(t.gotoBookmark(c));
    EXPECT_EQ(t.text("NAME"), "C");
}

TEST(MemTable, FieldsConvertAndCutWhatTheyAreGiven) {
    Table t("Items", itemFields());
    t.open();
    struct Case {
        const char* field;
        db::Value given;
        db::Value stored;
    } cases[] = {
        {"NAME", "ABCDEFGHIJKLMN", "ABCDEFGHIJ"},         // cut to the size in bytes
        {"NAME", "ABCDEFGHI\xC3\xA9", "ABCDEFGHI"},       // never inside a UTF-8 character
        {"NAME", "", db::Value()},                         // empty text is NULL
        {"NOTE", std::string(300, 'x'), std::string(300, 'x')},
        {"POS", "12", 12},
        {"POS", " ", db::Value()},
        {"POS", 2.6, 3},
        {"PRICE", "1.25", 1.25},
        {"DONE", "true", true},
        {"DONE", 0, false},
    };
    // A single appended row takes every case in turn; each setValue overwrites the field of the
    // case before.
    t.append();
    for (const auto& c : cases) {
        t.setValue(c.field, c.given);
        EXPECT_EQ(t.value(c.field), c.stored) << c.field << " <- " << c.given.asString();
    }
    // What a field cannot hold exactly is refused, never converted with a loss or undefined
    // behaviour: trailing junk, numbers beyond 64 bits, infinities and NaN.
    for (const db::Value& wrong : {db::Value("twelve"), db::Value("12abc"), db::Value("1.5.2"), db::Value("9223372036854775808"),
                                   db::Value("-9223372036854775809"), db::Value(1e300), db::Value(HUGE_VAL),
                                   db::Value(std::nan(""))})
        EXPECT_THROW(t.setValue("POS", wrong), db::Error) << wrong.asString();
    // Float fields refuse trailing junk, spelled-out infinity or NaN, and the values themselves.
    for (const db::Value& wrong : {db::Value("1.25x"), db::Value("inf"), db::Value("nan"), db::Value(HUGE_VAL),
                                   db::Value(-HUGE_VAL), db::Value(std::nan(""))})
        EXPECT_THROW(t.setValue("PRICE", wrong), db::Error) << wrong.asString();
    // INT64_MIN as text is accepted, though one below it was refused above. Blanks around the
    // number are allowed.
    t.setValue("POS", "-9223372036854775808");
    EXPECT_EQ(t.value("POS").asInt(), INT64_MIN);
    t.setValue("POS", " 9223372036854775807 ");
    EXPECT_EQ(t.value("POS").asInt(), INT64_MAX);
    // Halves round away from zero: -2.5 becomes -3, as 2.6 became 3.
    t.setValue("POS", "-2.5");
    EXPECT_EQ(t.value("POS").asInt(), -3);
    EXPECT_THROW(t.setValue("NOPE", 1), db::Error);
    // Cancel drops the appended row and leaves edit mode, so the next setValue is refused.
    t.cancel();
    EXPECT_THROW(t.setValue("POS", 1), db::Error);  // not editing
}

TEST(MemTable, PostRefusesAMissingRequiredValue) {
    Table t("Items", itemFields());
    t.open();
    t.append();
    t.setValue("POS", 1);
    // Empty text is stored as NULL, so both values lack NAME. After each refusal the row stays in
    // Insert, ready to be completed.
    for (const db::Value& missing : {db::Value(), db::Value("")}) {
        t.setValue("NAME", missing);
        try {
            t.post();
            FAIL() << "posted without NAME";
        } catch (const db::Error& e) {
            EXPECT_STREQ(e.what(), "Field 'NAME' must have a value");
        }
        EXPECT_EQ(t.state(), db::DataSetState::Insert);
    }
    t.setValue("NAME", "A");
    t.post();
    EXPECT_EQ(t.state(), db::DataSetState::Browse);
    EXPECT_EQ(column(t, "NAME"), "A");
    // DONE was never set, so post gave it the default from itemFields.
    EXPECT_EQ(t.value("DONE"), db::Value(false));  // the field's default
}

TEST(MemTable, FilterCallbackAndSortFieldDecideTheVisibleRows) {
    Table t("Items", itemFields());
    t.open();
    appendRow(t, {{"NAME", "A"}, {"POS", 3}});
    appendRow(t, {{"NAME", "B"}, {"POS", 1}, {"DONE", true}});
    appendRow(t, {{"NAME", "C"}, {"POS", 2}});
    appendRow(t, {{"NAME", "D"}});

    // POS values are A 3, B 1, C 2, D NULL. NULL sorts first, then 1, 2, 3.
    t.setSortField("POS");
    EXPECT_EQ(column(t, "NAME"), "D B C A");  // NULL first, stable
    t.locate("NAME", "A");
    t.edit();
    // POS 0 puts A just after the NULL of D: D A B C.
    t.setValue("POS", 0);
    t.post();
    EXPECT_EQ(column(t, "NAME"), "D A B C");
    EXPECT_EQ(t.text("NAME"), "A");  // the posted row stays current at its new place
    // storedValue indexes the rows in append order, whatever the sort.
    EXPECT_EQ(t.storedValue(0, "NAME"), db::Value("A"));  // stored order is unchanged

    // Setting the callback alone does not filter; setFiltered(true) applies it. Here B, whose DONE
    // is true, is hidden.
    t.setFilter([](const memtable::Record& r) { return !r.value("DONE").asBool(); });
    EXPECT_EQ(column(t, "NAME"), "D A B C");  // not yet filtered
    t.setFiltered(true);
    EXPECT_EQ(column(t, "NAME"), "D A C");
    t.locate("NAME", "C");
    t.edit();
    t.setValue("DONE", true);
    t.post();  // no longer passes: leaves the view
    EXPECT_EQ(column(t, "NAME"), "D A");
    t.setFiltered(false);
    // An empty sort field gives the stored order back.
    t.setSortField("");
    EXPECT_EQ(column(t, "NAME"), "A B C D");
    // All four rows are still stored; filtering and sorting only changed which were visible and
    // how.
    EXPECT_EQ(t.storedRowCount(), 4u);
}

TEST(MemTable, MasterLinkShowsTheMastersRowsAndFillsNewRows) {
    Table master("Orders", {{"ID", FieldType::String, 10, false, {}}});
    Table detail("Lines", {{"ORDER_ID", FieldType::String, 10, false, {}}, {"ITEM", FieldType::String, 10, false, {}}});
    master.open();
    detail.open();
    // The detail shows the rows whose ORDER_ID equals the master's current ID. With the master
    // still empty, that is none.
    detail.setMasterLink(master, "ORDER_ID", "ID");
    EXPECT_TRUE(detail.isEmpty());

    appendRow(master, {{"ID", "O1"}});
    // The appended detail row gets ORDER_ID from the master's current row, O1.
    appendRow(detail, {{"ITEM", "a"}});  // takes O1 from the master
    appendRow(detail, {{"ITEM", "b"}});
    appendRow(master, {{"ID", "O2"}});
    // Appending O2 makes it the master's current row, and no detail row has O2 yet.
    EXPECT_TRUE(detail.isEmpty());
    appendRow(detail, {{"ITEM", "c"}});

    struct Step {
        const char* masterId;
        const char* items;
        const char* current;
    } steps[] = {{"O1", "a b", "a"}, {"O2", "c", "c"}, {"O1", "a b", "a"}};
    // Each master move makes the detail's first matching row current.
    for (const auto& s : steps) {
        ASSERT_TRUE(master.locate("ID", s.masterId));
        EXPECT_EQ(column(detail, "ITEM"), s.items) << s.masterId;
        EXPECT_EQ(detail.text("ITEM"), s.current) << s.masterId;
        EXPECT_EQ(column(detail, "ORDER_ID"), s.masterId == std::string("O1") ? "O1 O1" : "O2");
    }

    // A pending detail edit is posted when the master moves on.
    detail.edit();
    detail.setValue("ITEM", "a2");
    // The master move posts the pending detail edit, so the detail is back in Browse.
    master.locate("ID", "O2");
    EXPECT_EQ(detail.state(), db::DataSetState::Browse);
    master.locate("ID", "O1");
    EXPECT_EQ(column(detail, "ITEM"), "a2 b");

    // A closed master restricts nothing; a master without rows shows the rows without a value.
    master.close();
    EXPECT_EQ(column(detail, "ITEM"), "a2 b c");
    master.open();
    EXPECT_TRUE(detail.isEmpty());
    detail.clearMasterLink();
    EXPECT_EQ(column(detail, "ITEM"), "a2 b c");
}

TEST(MemTable, RowEventsRunInOrderAndBeforeHooksRefuse) {
    Table t("Items", itemFields());
    std::vector<std::string> log;
    // Builds a handler that logs its label and the current row's NAME at the moment it is called.
    auto record = [&log](const char* what) { return [&log, what](Table& tb) { log.push_back(what + (":" + tb.text("NAME"))); }; };
    // Runs on each new row before afterInsert, so every later handler sees NEW.
    t.onNewRecord = [&log](Table& tb) {
        tb.setValue("NAME", "NEW");
        log.push_back("new");
    };
    t.afterInsert = record("afterInsert");
    t.beforePost = record("beforePost");
    t.afterPost = record("afterPost");
    t.beforeDelete = record("beforeDelete");
    t.afterDelete = record("afterDelete");
    t.afterScroll = record("afterScroll");
    t.open();

    t.append();
    // The NAME set by onNewRecord does not count as an edit.
    EXPECT_FALSE(t.isModified());  // defaults are not an edit
    t.post();
    appendRow(t, {{"NAME", "B"}});
    t.first();
    t.remove();
    // The second append logs NEW until setValue sets B before post. Removing NEW at row 0 logs
    // afterDelete with B already current, then a scroll to B.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "new", "afterInsert:NEW", "afterScroll:NEW", "beforePost:NEW", "afterPost:NEW",
                       "new", "afterInsert:NEW", "afterScroll:NEW", "beforePost:B", "afterPost:B",
                       "afterScroll:NEW", "beforeDelete:NEW", "afterDelete:B", "afterScroll:B"}));

    // Refusals: the row stays in edit, or stays in the table.
    t.beforePost = [](Table&) { throw memtable::Abort(); };
    // Only the row named B is kept from deletion.
    t.beforeDelete = [](Table& tb) {
        if (tb.text("NAME") == "B") throw memtable::Abort();
    };
    t.edit();
    t.setValue("NAME", "C");
    // Abort passes out of post, and the row stays in Edit with its change.
    EXPECT_THROW(t.post(), memtable::Abort);
    EXPECT_EQ(t.state(), db::DataSetState::Edit);
    t.cancel();
    EXPECT_THROW(t.remove(), memtable::Abort);
    EXPECT_EQ(column(t, "NAME"), "B");

    // Listeners hear what a grid needs.
    std::vector<memtable::TableEvent> events;
    // edit, setValue and cancel give StateChanged, ValueChanged, then StateChanged and
    // RowsChanged. The listener is removed before close, so close adds nothing.
    const int id = t.addListener([&events](Table&, memtable::TableEvent e) { events.push_back(e); });
    t.edit();
    t.setValue("POS", 1);
    t.cancel();
    t.removeListener(id);
    t.close();
    EXPECT_EQ(events, (std::vector<memtable::TableEvent>{memtable::TableEvent::StateChanged,
                                                         memtable::TableEvent::ValueChanged,
                                                         memtable::TableEvent::StateChanged,
                                                         memtable::TableEvent::RowsChanged}));
}

// A grid resets on RowsChanged and selects the current row: it must already be in place then,
// also when the same row only moved to another index (no Scrolled follows).
TEST(MemTable, RowsChangedArrivesWithTheCurrentRowInPlace) {
    Table t("Items", itemFields());
    t.open();
    // POS runs 5 down to 1 for A to E. moveTo(3) then makes D current.
    for (int pos = 5; const char* n : {"A", "B", "C", "D", "E"}) appendRow(t, {{"NAME", n}, {"POS", pos--}});
    t.moveTo(3);
    std::vector<std::string> heard;
    t.addListener([&heard](Table& tb, memtable::TableEvent e) {
        if (e == memtable::TableEvent::RowsChanged) heard.push_back(std::to_string(tb.currentRow()) + " " + tb.text("NAME"));
    });

    struct Case { const char* what; std::function<void()> change; std::string rows; std::string heard; };
    // D stays current through each change, at index 2 (B hidden), 1 (E 1, D 2, C 3, A 5), then 3
    // (D now 9). Each change must send one RowsChanged with D already in place.
    const Case cases[] = {
        {"filter", [&] { t.setFilter([](const memtable::Record& r) { return r.text("NAME") != "B"; }); t.setFiltered(true); },
         "A C D E", "2 D"},
        {"sort", [&] { t.setSortField("POS"); }, "E D C A", "1 D"},
        {"post of an edit", [&] { t.edit(); t.setValue("POS", 9); t.post(); }, "E C A D", "3 D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        c.change();
        EXPECT_EQ(column(t, "NAME"), c.rows);
        EXPECT_EQ(heard, std::vector<std::string>{c.heard});
    }
}

TEST(MemTable, AListenerRemovedDuringAnEventIsNotCalledForIt) {
    Table t("Items", itemFields());
    t.open();
    for (const char* n : {"A", "B"}) appendRow(t, {{"NAME", n}});
    t.first();
    int second = 0, calls = 0;
    // second is still 0 when this lambda is made. It is captured by reference, so the call reads
    // the id assigned on the next line.
    const int first = t.addListener([&](Table& tb, memtable::TableEvent) { tb.removeListener(second); });
    second = t.addListener([&calls](Table&, memtable::TableEvent) { ++calls; });
    t.next();
    // The first listener removed the second during next()'s event, so the second was never called.
    EXPECT_EQ(calls, 0);
    t.removeListener(first);
    // The move itself went ahead although a listener was removed during it.
    EXPECT_EQ(t.currentRow(), 1);
}

TEST(MemTable, RemoveWhereDeletesEveryMatchingStoredRow) {
    Table t("Items", itemFields());
    t.open();
    // The stored rows are A B A C A, and the filter below hides all three A rows.
    for (const char* n : {"A", "B", "A", "C", "A"}) appendRow(t, {{"NAME", n}, {"POS", 1}});
    t.setFilter([](const memtable::Record& r) { return r.text("NAME") != "A"; });
    t.setFiltered(true);
    t.locate("NAME", "C");
    // C is current and is not removed, so it stays current.
    EXPECT_EQ(t.removeWhere("NAME", "A"), 3u);  // hidden rows too
    t.setFiltered(false);
    EXPECT_EQ(column(t, "NAME"), "B C");
    EXPECT_EQ(t.text("NAME"), "C");
    // No match removes nothing and gives 0.
    EXPECT_EQ(t.removeWhere("NAME", "Z"), 0u);
}

TEST(MemTable, SaveAndLoadRoundTrip) {
    testsupport::TempDir dir;
    const std::string path = dir.file("items.json");
    Table t("Items", itemFields());
    t.open();
    appendRow(t, {{"NAME", "Ä\"b"}, {"POS", 7}, {"PRICE", 2.5}, {"DONE", true}, {"NOTE", "line 1\r\nline 2"}});
    // DONE is set to NULL here, so the row keeps no default; the check below expects NULL.
    appendRow(t, {{"NAME", "B"}, {"DONE", db::Value()}});
    t.saveToFile(path);

    auto check = [](const Table& loaded) {
        ASSERT_EQ(loaded.rowCount(), 2u);
        EXPECT_EQ(loaded.currentRow(), 0);
        EXPECT_EQ(loaded.value("NAME"), db::Value("Ä\"b"));
        EXPECT_EQ(loaded.value("POS"), db::Value(7));
        EXPECT_EQ(loaded.value("PRICE"), db::Value(2.5));
        EXPECT_EQ(loaded.value("DONE"), db::Value(true));
        EXPECT_EQ(loaded.value("NOTE"), db::Value("line 1\r\nline 2"));
        // Every field of the second row except NAME must come back NULL.
        for (const char* f : {"POS", "PRICE", "DONE", "NOTE"}) EXPECT_TRUE(loaded.value(1, loaded.fieldIndex(f)).isNull()) << f;
    };
    Table same("Items", itemFields());
    same.loadFromFile(path);
    check(same);
    // A table without fields takes the file's, with their types and sizes.
    Table bare("Copy");
    bare.loadFromFile(path);
    check(bare);
    ASSERT_EQ(bare.fields().size(), 5u);
    EXPECT_EQ(bare.fields()[0].size, 10);
    EXPECT_TRUE(bare.fields()[0].required);
    EXPECT_EQ(bare.fields()[3].type, FieldType::Boolean);
    // Loading replaces the rows of an open table.
    same.loadFromFile(path);
    EXPECT_EQ(same.rowCount(), 2u);

    // The JSON is cut off before its closing brace. The error must name the file.
    std::ofstream(dir.file("bad.json")) << "{\"rows\": [1]";
    try {
        same.loadFromFile(dir.file("bad.json"));
        FAIL() << "loaded a broken file";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
    }
    EXPECT_THROW(same.loadFromFile(dir.file("missing.json")), db::Error);
}

TEST(MemTable, LoadingRefusesSizesAndNumbersOutOfRange) {
    const std::string fields = R"("fields": [{"name": "N", "type": "integer"}, {"name": "F", "type": "float"}])";
    // A field size must be a whole JSON number within range: negative, too large, fractional and
    // quoted sizes are each refused.
    const char* wrongFiles[] = {
        R"({"fields": [{"name": "S", "type": "string", "size": -1}], "rows": []})",
        R"({"fields": [{"name": "S", "type": "string", "size": 3000000000}], "rows": []})",
        R"({"fields": [{"name": "S", "type": "string", "size": 18446744073709551615}], "rows": []})",
        R"({"fields": [{"name": "S", "type": "string", "size": 2.5}], "rows": []})",
        R"({"fields": [{"name": "S", "type": "string", "size": "10"}], "rows": []})",
    };
    for (const char* text : wrongFiles) {
        Table t("Sized");
        EXPECT_THROW(t.fromJson(text), db::Error) << text;
    }
    // An integer field refuses values beyond 64 bits, 1e300 and text with junk; a float field
    // refuses text with trailing words.
    const std::string wrongRows[] = {
        R"({"N": 18446744073709551615})", R"({"N": 1e300})", R"({"N": "12abc"})", R"({"F": "1.5 and more"})",
        R"({"N": 9223372036854775808})",
    };
    for (const std::string& row : wrongRows) {
        Table t("Numbers");
        EXPECT_THROW(t.fromJson("{" + fields + R"(, "rows": [)" + row + "]}"), db::Error) << row;
    }
    // The extremes that fit come back exactly.
    Table t("Numbers");
    // The smallest 64-bit integer and the largest finite double fit and load exactly.
    t.fromJson("{" + fields + R"(, "rows": [{"N": -9223372036854775808, "F": 1.7976931348623157e308}]})");
    EXPECT_EQ(t.value("N").asInt(), INT64_MIN);
    EXPECT_EQ(t.value("F").asDouble(), 1.7976931348623157e308);
    Table again("Numbers");
    // Saving and loading again keeps both extremes exact.
    again.fromJson(t.toJson());
    EXPECT_EQ(again.value("N").asInt(), INT64_MIN);
    EXPECT_EQ(again.value("F").asDouble(), 1.7976931348623157e308);
}

}  // namespace
