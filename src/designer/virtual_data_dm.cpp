/*
 * Holds the relation designer's in-memory model, ten memtable tables, keeps those tables
 * consistent through table events, and turns them into DDL script lines. The constructor links the
 * detail tables to their masters and installs the handlers. New detail rows copy their owner's
 * key, deletes remove or refuse dependants, and posts refuse names the dialect cannot write.
 * GenerateRelationSql walks RelationFields, building each column's definition and check, then adds
 * the primary key, the table check, the foreign keys and the indexes. Messages go through dialogs_
 * when it is set.
 */
#include "designer/virtual_data_dm.h"

#include "catalog/code_tables.h"
#include "db/error.h"
#include "db/sql_names.h"
#include "designer/designer_dialogs.h"
#include "designer/model_codes.h"

namespace designer {

TVirtualDataDM* VirtualDataDM = nullptr;

namespace {

using memtable::FieldDef;
using memtable::FieldType;

// Shorthands that differ only in field type and size. Only String fields get a size here.
FieldDef Str(const char* name, int size) { return {name, FieldType::String, size, false, {}}; }
FieldDef Memo(const char* name) { return {name, FieldType::Memo, 0, false, {}}; }
FieldDef Int(const char* name) { return {name, FieldType::Integer, 0, false, {}}; }
FieldDef Bool(const char* name) { return {name, FieldType::Boolean, 0, false, {}}; }

// The width of every name column. CheckPropsStandardNewRecord relies on the table cutting CNNAME
// to this width.
constexpr int kNameSize = 31;
constexpr int kTextSize = 255;

const char* const kBlobSubtypeWarning = "Warning, you have defined a Blob with an unsepecified Subtype";
const char* const kLengthNeeded = "Error : Length needet for a Varchar or a Decimal definition.";
const char* const kOrListWarning =
    "Warning : Could not link list values with >> OR << if no other condition is specified ";
const char* const kOrNotListWarning =
    "Warning : Could not link list values with >> OR NOT << if no other condition is specified ";

// The first n UTF-8 characters of text.
std::string firstCharacters(const std::string& text, size_t n) {
    // Counts characters by skipping the continuation bytes (10xxxxxx) after each lead byte, so a
    // multi-byte character is never cut in half.
    size_t i = 0;
    for (size_t count = 0; i < text.size() && count < n; ++count) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

// NULL and values not above zero are not positive. Text that is no number still throws, through
// asInt.
bool positive(const db::Value& v) { return !v.isNull() && v.asInt() > 0; }

// What a check is built from, whichever form reads it.
struct CheckInput {
    std::string minimum, maximum;
    // LISTFIELDMODIFIER as BuildCheck reads it: 0 IN, 1 NOT IN, 2 OR IN, 3 OR NOT IN. Any other
    // code gives the bare list.
    int modifier = 0;
    struct Condition {
        // LINKOPERATOR: 1 AND, 2 OR, 3 AND NOT, 4 OR NOT. Any other code joins with AND.
        int link = 0;
        // A ComparisonText code.
        int comparison = 0;
        std::string value;
    };
    std::vector<Condition> conditions;
    std::vector<std::string> listValues;
};

// The range, value and list parts of a check on `tested` (a column name as written, or the name
// that stands for a domain's value); appends nothing when all three are empty.
void BuildCheck(const std::string& tested, const std::string& header, const CheckInput& in,
                std::vector<std::string>& list, const std::function<void(const std::string&)>& warn) {
    std::string range;
    // With tested X, minimum 1 and maximum 9 the range is " (X>= 1) AND (X<= 9) ".
    if (!in.minimum.empty()) range = " (" + tested + ">= " + in.minimum + ") ";
    if (!in.maximum.empty())
        range += (range.empty() ? " (" : "AND (") + tested + "<= " + in.maximum + ") ";

    std::string values;
    for (const auto& c : in.conditions) {
        // The first condition of a check has nothing to be joined to: AND and OR would make the
        // statement invalid, so only a NOT of its link is kept.
        if (range.empty() && values.empty()) {
            values += c.link == 3 || c.link == 4 ? " NOT (" : " (";
            values += tested + ComparisonText(c.comparison) + c.value + " ) ";
            continue;
        }
        switch (c.link) {
            case 1: values += " AND ("; break;
            case 2: values += " OR ("; break;
            case 3: values += " AND NOT ("; break;
            case 4: values += " OR NOT ("; break;
            default: values += " AND ("; break;
        }
        values += tested + ComparisonText(c.comparison) + c.value + " ) ";
    }

    std::string listPart;
    if (!in.listValues.empty()) {
        std::string bare = "(";
        for (size_t i = 0; i < in.listValues.size(); ++i) bare += (i ? "," : "") + in.listValues[i];
        bare += ")";
        // Whether a range or a condition comes before the list, which decides whether a joining
        // word is written.
        const bool other = !range.empty() || !values.empty();
        switch (in.modifier) {
            case 0: listPart = (other ? " AND " : "") + tested + " IN " + bare; break;
            case 1: listPart = (other ? " AND " : "") + tested + " NOT IN " + bare; break;
            case 2:
                // With nothing before it, OR has nothing to join. The warning is shown and only
                // the parenthesised list is written, without the tested name.
                if (other) listPart = " OR " + tested + " IN " + bare;
                else {
                    warn(kOrListWarning);
                    listPart = bare;
                }
                break;
            case 3:
                if (other) listPart = " OR " + tested + " NOT IN " + bare;
                else {
                    warn(kOrNotListWarning);
                    listPart = bare;
                }
                break;
            default: listPart = bare; break;
        }
    }

    // The output is an empty line, the header, each non-empty part on its own line, and then the
    // closing parenthesis.
    if (range.empty() && values.empty() && listPart.empty()) return;
    list.emplace_back();
    list.push_back(header);
    for (const std::string* part : {&range, &values, &listPart})
        if (!part->empty()) list.push_back(*part);
    list.push_back(")");
}

}  // namespace

TVirtualDataDM::TVirtualDataDM()
    : RelationProps("RelationProps", {Str("RELATION_NAME", kNameSize), Str("PRIMARY_KEY_CONSTR", kNameSize),
                                      Memo("DESCRIPTION"), Memo("CHECK"), Str("CNNAME", kNameSize)}),
      RelationFields("RelationFields", {Str("NAME", kNameSize), Int("TYPE"), Int("SUBTYPE"), Int("LENGTH"),
                                        Int("PRECISION"), Int("PRIMARY"), Int("MANDANTORY"),
                                        Str("DEFAULT", kTextSize), Str("DOMAIN", kNameSize)}),
      CheckPropsStandard("CheckPropsStandard", {Str("FIELDNAME", kNameSize), Str("CNNAME", kNameSize),
                                                Int("LISTFIELDMODIFIER"), Str("MINIMUM", kTextSize),
                                                Str("MAXIMUM", kTextSize), Bool("NOTNULL")}),
      CheckPropValues("CheckPropValues", {Str("FIELDNAME", kNameSize), Int("LINKOPERATOR"), Int("OPERATOR"),
                                          Str("VALUE", kTextSize), Str("FIELD", kTextSize),
                                          Str("RELATION", kTextSize)}),
      CheckPropListValues("CheckPropListValues", {Str("FIELDNAME", kNameSize), Str("VALUE", kTextSize)}),
      IndexProps("IndexProps", {Str("NAME", kNameSize), Int("UNIQUE"), Int("SORT")}),
      IndexFields("IndexFields", {Str("FIELDNAME", kNameSize), Str("INDEXNAME", kNameSize)}),
      FKeyProps("FKeyProps", {Str("KEYNAME", kNameSize), Str("PARENTTABLE", kNameSize), Int("UPDATERULE"),
                              Int("DELETERULE")}),
      FKeyFieldProps("FKeyFieldProps",
                     {Str("KEYNAME", kNameSize), Str("PFIELDNAME", kNameSize), Str("CFIELDNAME", kNameSize)}),
      FViewProps("FViewProps", {Str("FIELDNAME", kNameSize), Str("MAPPING", kNameSize)}) {
    // The check row follows the current column (while RelationFields is open), its value and list
    // rows follow the check row.
    CheckPropsStandard.setMasterLink(RelationFields, "FIELDNAME", "NAME");
    CheckPropValues.setMasterLink(CheckPropsStandard, "FIELDNAME", "FIELDNAME");
    CheckPropListValues.setMasterLink(CheckPropsStandard, "FIELDNAME", "FIELDNAME");

    // Opening the check table also opens its two detail tables, and closing it closes them.
    CheckPropsStandard.afterOpen = [this](memtable::Table&) {
        CheckPropListValues.open();
        CheckPropValues.open();
    };
    CheckPropsStandard.afterClose = [this](memtable::Table&) {
        CheckPropListValues.close();
        CheckPropValues.close();
    };
    // Each new detail row copies its owner's key, so it matches the master link set above.
    CheckPropsStandard.onNewRecord = [this](memtable::Table&) { CheckPropsStandardNewRecord(); };
    CheckPropsStandard.beforeDelete = [this](memtable::Table&) { CheckPropsStandardBeforeDelete(); };
    CheckPropValues.onNewRecord = [this](memtable::Table& t) { CheckPropDetailNewRecord(t); };
    CheckPropListValues.onNewRecord = [this](memtable::Table& t) { CheckPropDetailNewRecord(t); };

    // The index columns and the key pairs follow their owner from their opening to their closing.
    IndexFields.afterOpen = [this](memtable::Table&) { IndexFields.setMasterLink(IndexProps, "INDEXNAME", "NAME"); };
    IndexFields.afterClose = [this](memtable::Table&) { IndexFields.clearMasterLink(); };
    FKeyFieldProps.afterOpen = [this](memtable::Table&) {
        FKeyFieldProps.setMasterLink(FKeyProps, "KEYNAME", "KEYNAME");
    };
    FKeyFieldProps.afterClose = [this](memtable::Table&) { FKeyFieldProps.clearMasterLink(); };
    IndexFields.onNewRecord = [this](memtable::Table&) { IndexFieldsNewRecord(); };
    FKeyFieldProps.onNewRecord = [this](memtable::Table&) { FKeyFieldPropsNewRecord(); };
    IndexProps.beforeDelete = [this](memtable::Table&) { IndexPropsBeforeDelete(); };
    FKeyProps.beforeDelete = [this](memtable::Table&) { FKeyPropsBeforeDelete(); };

    RelationFields.beforeDelete = [this](memtable::Table&) { RelationFieldsBeforeDelete(); };
    // Names are checked first, so an unwritable name aborts the post before the column rules clear
    // any field.
    RelationFields.beforePost = [this](memtable::Table& t) {
        RefuseUnwritableNames(t, {"NAME"});
        RelationFieldsBeforePost();
    };
    // Names typed into the model must be writable in the database's dialect.
    RelationProps.beforePost = [this](memtable::Table& t) {
        RefuseUnwritableNames(t, {"RELATION_NAME", "PRIMARY_KEY_CONSTR", "CNNAME"});
    };
    CheckPropsStandard.beforePost = [this](memtable::Table& t) { RefuseUnwritableNames(t, {"CNNAME"}); };
    IndexProps.beforePost = [this](memtable::Table& t) { RefuseUnwritableNames(t, {"NAME"}); };
    FKeyProps.beforePost = [this](memtable::Table& t) { RefuseUnwritableNames(t, {"KEYNAME"}); };
    RelationFields.afterInsert = [this](memtable::Table&) {
        // The window callbacks run only while the new relation window is open, and only when they
        // are set.
        if (NewRelationWindowOpen && OnColumnInserted) OnColumnInserted();
    };
    RelationFields.afterDelete = [this](memtable::Table&) {
        // Fires only once the last column has gone.
        if (NewRelationWindowOpen && RelationFields.isEmpty() && OnLastColumnDeleted) OnLastColumnDeleted();
    };
    RelationProps.afterInsert = [this](memtable::Table&) {
        if (NewRelationWindowOpen && OnRelationRowInserted) OnRelationRowInserted();
    };
}

TVirtualDataDM::~TVirtualDataDM() = default;

// The check detail tables open before CheckPropsStandard. CloseModel closes the tables in exactly
// the reverse order.
void TVirtualDataDM::OpenModel() {
    for (memtable::Table* t : {&CheckPropListValues, &CheckPropValues, &CheckPropsStandard, &RelationProps,
                               &RelationFields, &IndexFields, &FKeyFieldProps, &FKeyProps, &IndexProps})
        t->open();
}

void TVirtualDataDM::CloseModel() {
    for (memtable::Table* t : {&IndexProps, &FKeyProps, &FKeyFieldProps, &IndexFields, &RelationFields,
                               &RelationProps, &CheckPropsStandard, &CheckPropValues, &CheckPropListValues})
        t->close();
}

int TVirtualDataDM::Dialect() const {
    // A dialect set on the model wins, then the database's callback, then 3 when neither is set.
    if (dialect_) return *dialect_;
    if (databaseDialect_) return databaseDialect_();
    return 3;
}

std::string TVirtualDataDM::Name(const db::Value& name) const {
    const std::string text = name.asString();
    // An empty name gives empty text, which callers use to leave a clause out.
    if (text.empty()) return text;
    if (const std::string refusal = NameRefusal(text); !refusal.empty()) throw db::Error(refusal);
    // A name is quoted only after the dialect has accepted it. An unwritable name throws
    // db::Error.
    return db::quoteName(text, Dialect());
}

std::string TVirtualDataDM::NameRefusal(const std::string& name) const {
    // Dialect 3 and above accept every name here. Only lower dialects check the name with
    // db::isDialect1Name.
    if (name.empty() || Dialect() >= 3 || db::isDialect1Name(name)) return {};
    return "The name \"" + name + "\" cannot be written in a dialect 1 database: there a name begins with a letter "
           "and holds only letters, digits, _ and $.";
}

void TVirtualDataDM::RefuseUnwritableNames(memtable::Table& table, std::initializer_list<const char*> fields) {
    for (const char* field : fields) {
        // Stops at the first refused field: its message is shown and memtable::Abort cancels the
        // post.
        const std::string refusal = NameRefusal(table.value(field).asString());
        if (refusal.empty()) continue;
        ShowMessage(refusal);
        throw memtable::Abort();
    }
}

void TVirtualDataDM::ShowMessage(const std::string& text) {
    // Without dialogs the message is dropped. The Abort that callers throw after it still cancels
    // the operation.
    if (dialogs_) dialogs_->ShowMessage(text);
}

std::string TVirtualDataDM::JoinLines(const std::vector<std::string>& entries) {
    std::string out;
    // Every entry ends with CR LF, the last one too: {"a", "b"} gives "a\r\nb\r\n".
    for (const auto& e : entries) out += e + "\r\n";
    return out;
}

// --- rules --------------------------------------------------------------------------------------

void TVirtualDataDM::CheckPropsStandardNewRecord() {
    // Without an open RelationFields the new check row is left unfilled.
    if (!RelationFields.isOpen()) return;
    const std::string column = RelationFields.text("NAME");
    CheckPropsStandard.setValue("FIELDNAME", column);
    const std::string relation = RelationProps.isOpen() ? RelationProps.text("RELATION_NAME") : std::string();
    // The table cuts the name to its 31 characters.
    CheckPropsStandard.setValue("CNNAME", "CK_" + db::toUpperAscii(firstCharacters(relation, 6)) + "_" +
                                              db::toUpperAscii(column));
}

void TVirtualDataDM::CheckPropDetailNewRecord(memtable::Table& table) {
    // Copies the owner's FIELDNAME so the new row falls under the check's master link.
    if (CheckPropsStandard.isOpen()) table.setValue("FIELDNAME", CheckPropsStandard.value("FIELDNAME"));
}

void TVirtualDataDM::IndexFieldsNewRecord() {
    if (IndexProps.isOpen()) IndexFields.setValue("INDEXNAME", IndexProps.value("NAME"));
}

void TVirtualDataDM::FKeyFieldPropsNewRecord() {
    if (FKeyProps.isOpen()) FKeyFieldProps.setValue("KEYNAME", FKeyProps.value("KEYNAME"));
}

void TVirtualDataDM::CheckPropsStandardBeforeDelete() {
    // A deleted check takes its value rows and list rows with it, matched by FIELDNAME.
    const db::Value column = CheckPropsStandard.value("FIELDNAME");
    CheckPropListValues.removeWhere("FIELDNAME", column);
    CheckPropValues.removeWhere("FIELDNAME", column);
}

void TVirtualDataDM::IndexPropsBeforeDelete() {
    // Done only while IndexFields is open. Otherwise that table's rows for this index stay.
    if (IndexFields.isOpen()) IndexFields.removeWhere("INDEXNAME", IndexProps.value("NAME"));
}

void TVirtualDataDM::FKeyPropsBeforeDelete() {
    if (FKeyFieldProps.isOpen()) FKeyFieldProps.removeWhere("KEYNAME", FKeyProps.value("KEYNAME"));
}

void TVirtualDataDM::RelationFieldsBeforeDelete() {
    const std::string column = RelationFields.text("NAME");
    if (column.empty()) return;  // an unnamed column is used by nothing
    // Scans the stored index column rows and refuses the delete at the first index that uses the
    // column.
    for (size_t i = 0; i < IndexFields.storedRowCount(); ++i) {
        if (IndexFields.storedValue(i, "FIELDNAME").asString() == column) {
            ShowMessage("You must delete dependent index " + IndexFields.storedValue(i, "INDEXNAME").asString() +
                        " before you delete this Field ");
            throw memtable::Abort();
        }
    }
    // Only the child side, CFIELDNAME, is checked. A key that lists this column as a parent column
    // does not block the delete.
    for (size_t i = 0; i < FKeyFieldProps.storedRowCount(); ++i) {
        if (FKeyFieldProps.storedValue(i, "CFIELDNAME").asString() == column) {
            ShowMessage("You must delete dependent foreign key  " + FKeyFieldProps.storedValue(i, "KEYNAME").asString() +
                        " before you delete this Field ");
            throw memtable::Abort();
        }
    }
}

void TVirtualDataDM::RelationFieldsBeforePost() {
    // The rules apply only while the new relation window is open and the column has no domain. A
    // domain column is posted as it is.
    if (!NewRelationWindowOpen || !RelationFields.text("DOMAIN").empty()) return;
    memtable::Table& f = RelationFields;
    // Sets a field to NULL only when it holds a positive value. NULL, zero and negative values
    // stay.
    auto clearPositive = [&f](const char* field) {
        if (positive(f.value(field))) f.setValue(field, db::Value());
    };
    const int type = static_cast<int>(f.value("TYPE").asInt());
    switch (type) {
        case ftBlob:
            // Only a warning: the post goes on.
            if (f.value("SUBTYPE").asInt() != 0) ShowMessage(kBlobSubtypeWarning);
            break;
        case ftDecimal:
        case ftVarchar:
            // DECIMAL and VARCHAR need a positive LENGTH. Without one the post is aborted.
            if (!positive(f.value("LENGTH"))) {
                ShowMessage(kLengthNeeded);
                throw memtable::Abort();
            }
            clearPositive("SUBTYPE");
            break;
        case ftChar:
        case ftDate:
        case ftDouble:
        case ftFloat:
        case ftInteger:
        case ftSmallint:
        case ftTime:
        case ftTimestamp:
        case ftBigint:
        case ftBoolean:
            clearPositive("SUBTYPE");
            // CHAR keeps its length, which FieldTypeText writes. Every other type here loses
            // subtype, length and precision.
            if (type != ftChar) clearPositive("LENGTH");
            clearPositive("PRECISION");
            break;
        // Unknown type codes are posted untouched.
        default: break;
    }
}

// --- generators ---------------------------------------------------------------------------------

std::vector<std::string> TVirtualDataDM::GenerateRelationSql() {
    // An unwritable relation name throws db::Error before any line is built.
    const std::string relation = Name(RelationProps.value("RELATION_NAME"));
    // The script runs under SET TERM #, so the CREATE TABLE statement ends at the lone # line
    // added below.
    std::vector<std::string> list = {"SET TERM #;", "", "CREATE TABLE " + relation + " ( "};

    std::vector<std::string> items;
    std::string keyColumns;
    if (RelationFields.isOpen()) {
        // The current column is restored afterwards. The walk moves the cursor, and the check row
        // follows the current column.
        const memtable::Table::Bookmark start = RelationFields.bookmark();
        RelationFields.first();
        while (!RelationFields.eof()) {
            std::string definition;
            GenerateFieldSql(keyColumns, definition);
            std::vector<std::string> check;
            GenerateFieldCheckSql(check);
            // Every item ends with a comma. The last item's comma is removed once all items are
            // known.
            items.push_back(definition + " " + JoinLines(check) + ",");
            RelationFields.next();
        }
        if (start) RelationFields.gotoBookmark(start);
    }
    if (!keyColumns.empty()) {
        // Drops the comma that GenerateFieldSql puts before each key column, so ",ID,CODE" becomes
        // "ID,CODE".
        keyColumns.erase(0, 1);
        const std::string constraint = Name(RelationProps.value("PRIMARY_KEY_CONSTR"));
        items.push_back((constraint.empty() ? "" : "constraint " + constraint + " ") + "primary key (" + keyColumns +
                        "),");
    }
    const std::string checkName = RelationProps.text("CNNAME");
    const std::string check = RelationProps.text("CHECK");
    // A table check is written only when it has both a name and a text.
    if (!checkName.empty() && !check.empty())
        items.push_back("constraint " + Name(checkName) + " check ( " + check + "),");
    if (!items.empty()) items.back().pop_back();
    list.insert(list.end(), items.begin(), items.end());

    for (const char* line : {");", "", "#", "SET TERM ;#", ""}) list.emplace_back(line);

    std::vector<std::string> foreignKeys;
    std::string lastKey;
    // The key name this call reports is not used here.
    GenerateFkIndexSql(foreignKeys, lastKey);
    for (const auto& line : foreignKeys) {
        // Each foreign key becomes an ALTER TABLE line followed by its constraint line.
        list.push_back("alter table " + relation + " add ");
        list.push_back(line);
    }
    list.emplace_back();
    // Each index adds an empty line and its CREATE INDEX line to the end of the script.
    GenerateIndexSql(list);
    return list;
}

void TVirtualDataDM::GenerateFieldSql(std::string& keyColumns, std::string& definition) {
    const memtable::Table& f = RelationFields;
    // An unwritable column name throws db::Error through Name.
    const std::string name = Name(f.value("NAME"));
    definition = "       " + name;
    const std::string domain = f.text("DOMAIN");
    // A domain replaces the type clause.
    if (!domain.empty()) definition += " " + Name(domain) + " ";
    else definition += FieldTypeText(static_cast<int>(f.value("TYPE").asInt()), f.value("LENGTH"), f.value("PRECISION"));
    const std::string defaultValue = f.text("DEFAULT");
    if (!defaultValue.empty()) definition += " DEFAULT " + defaultValue + " ";
    const bool primary = f.value("PRIMARY").asInt() == 1;
    // A key column is always written not null, whatever MANDANTORY holds.
    if (primary || f.value("MANDANTORY").asInt() == 1) definition += "not null";
    if (primary) keyColumns += "," + name;
}

void TVirtualDataDM::GenerateFieldCheckSql(std::vector<std::string>& list) {
    // A check is built only when both cursors are on a row and the check row belongs to the
    // current column.
    if (!RelationFields.isOpen() || RelationFields.currentRow() < 0) return;
    if (!CheckPropsStandard.isOpen() || CheckPropsStandard.currentRow() < 0) return;
    const std::string column = RelationFields.text("NAME");
    if (CheckPropsStandard.text("FIELDNAME") != column) return;

    CheckInput in;
    in.minimum = CheckPropsStandard.text("MINIMUM");
    in.maximum = CheckPropsStandard.text("MAXIMUM");
    in.modifier = static_cast<int>(CheckPropsStandard.value("LISTFIELDMODIFIER").asInt());
    // Values and list values are gathered from the stored rows by FIELDNAME, not through the
    // master link.
    for (size_t i = 0; i < CheckPropValues.storedRowCount(); ++i)
        if (CheckPropValues.storedValue(i, "FIELDNAME").asString() == column)
            in.conditions.push_back({static_cast<int>(CheckPropValues.storedValue(i, "LINKOPERATOR").asInt()),
                                     static_cast<int>(CheckPropValues.storedValue(i, "OPERATOR").asInt()),
                                     CheckPropValues.storedValue(i, "VALUE").asString()});
    for (size_t i = 0; i < CheckPropListValues.storedRowCount(); ++i)
        if (CheckPropListValues.storedValue(i, "FIELDNAME").asString() == column)
            in.listValues.push_back(CheckPropListValues.storedValue(i, "VALUE").asString());

    const std::string constraint = CheckPropsStandard.text("CNNAME");
    // An unnamed check is written without CONSTRAINT.
    const std::string header = constraint.empty() ? " CHECK ( " : " CONSTRAINT " + Name(constraint) + " CHECK (";
    BuildCheck(Name(column), header, in, list, [this](const std::string& m) { ShowMessage(m); });
}

// Reads every row that rowCount counts in the two detail tables, with no FIELDNAME filter, and
// writes no constraint name.
void TVirtualDataDM::GenerateFieldCheckSql(const std::string& name, std::vector<std::string>& list) {
    CheckInput in;
    in.minimum = CheckPropsStandard.text("MINIMUM");
    in.maximum = CheckPropsStandard.text("MAXIMUM");
    in.modifier = static_cast<int>(CheckPropsStandard.value("LISTFIELDMODIFIER").asInt());
    if (CheckPropValues.isOpen()) {
        const int link = CheckPropValues.fieldIndex("LINKOPERATOR");
        const int comparison = CheckPropValues.fieldIndex("OPERATOR");
        const int value = CheckPropValues.fieldIndex("VALUE");
        for (size_t r = 0; r < CheckPropValues.rowCount(); ++r)
            in.conditions.push_back({static_cast<int>(CheckPropValues.value(r, link).asInt()),
                                     static_cast<int>(CheckPropValues.value(r, comparison).asInt()),
                                     CheckPropValues.value(r, value).asString()});
    }
    if (CheckPropListValues.isOpen()) {
        const int value = CheckPropListValues.fieldIndex("VALUE");
        for (size_t r = 0; r < CheckPropListValues.rowCount(); ++r)
            in.listValues.push_back(CheckPropListValues.value(r, value).asString());
    }
    BuildCheck(name, " CHECK ( ", in, list, [this](const std::string& m) { ShowMessage(m); });
}

void TVirtualDataDM::GenerateFkIndexSql(std::vector<std::string>& list, std::string& keyName, const std::string&) {
    if (!FKeyProps.isOpen()) return;
    const int keyField = FKeyProps.fieldIndex("KEYNAME");
    const int parentField = FKeyProps.fieldIndex("PARENTTABLE");
    const int updateField = FKeyProps.fieldIndex("UPDATERULE");
    const int deleteField = FKeyProps.fieldIndex("DELETERULE");
    // One line for each foreign key that has at least one child column and one parent column.
    for (size_t r = 0; r < FKeyProps.rowCount(); ++r) {
        const std::string key = FKeyProps.value(r, keyField).asString();
        std::string child, parent;
        for (size_t i = 0; i < FKeyFieldProps.storedRowCount(); ++i) {
            if (FKeyFieldProps.storedValue(i, "KEYNAME").asString() != key) continue;
            const std::string c = Name(FKeyFieldProps.storedValue(i, "CFIELDNAME"));
            const std::string p = Name(FKeyFieldProps.storedValue(i, "PFIELDNAME"));
            // Child and parent columns are joined in stored row order, so the two lists pair up by
            // position.
            if (!c.empty()) child += (child.empty() ? "" : ",") + c;
            if (!p.empty()) parent += (parent.empty() ? "" : ",") + p;
        }
        // Set before the skip test, so keyName ends as the last key read, even a skipped one.
        keyName = key;
        if (child.empty() || parent.empty()) continue;
        std::string line = "        " + std::string(" constraint ") + Name(key) + " foreign key " + " " + "(" + child +
                           ")" + " references " + Name(FKeyProps.value(r, parentField)) + " " + "(" + parent + ")";
        // NO ACTION is the server's default and is not written; nor is a code that names no rule.
        for (const auto& [event, field] : {std::pair{" ON UPDATE ", updateField}, std::pair{" ON DELETE ", deleteField}}) {
            const int rule = static_cast<int>(FKeyProps.value(r, field).asInt());
            if (rule != catalog::codes::rule::NoAction && !catalog::codes::ReferentialRuleText(rule).empty())
                line += event + catalog::codes::ReferentialRuleText(rule) + " ";
        }
        // Each foreign key line ends with its own semicolon.
        list.push_back(line + ";");
    }
}

void TVirtualDataDM::GenerateIndexSql(std::vector<std::string>& list, std::vector<std::string>* undo) {
    if (!IndexProps.isOpen()) return;
    const std::string relation = Name(RelationProps.value("RELATION_NAME"));
    const int nameField = IndexProps.fieldIndex("NAME");
    const int uniqueField = IndexProps.fieldIndex("UNIQUE");
    const int sortField = IndexProps.fieldIndex("SORT");
    // When undo is given, it receives a DROP INDEX for each CREATE INDEX written.
    for (size_t r = 0; r < IndexProps.rowCount(); ++r) {
        const std::string index = IndexProps.value(r, nameField).asString();
        std::string columns;
        for (size_t i = 0; i < IndexFields.storedRowCount(); ++i) {
            if (IndexFields.storedValue(i, "INDEXNAME").asString() != index) continue;
            const std::string c = Name(IndexFields.storedValue(i, "FIELDNAME"));
            if (!c.empty()) columns += (columns.empty() ? "" : ",") + c;
        }
        // An index with no named columns writes nothing.
        if (columns.empty()) continue;
        std::string prefix = IndexProps.value(r, uniqueField).asInt() == 1 ? "CREATE UNIQUE " : "CREATE ";
        // SORT 1 gives DESCENDING; any other value gives ASCENDING.
        prefix += IndexProps.value(r, sortField).asInt() == 1 ? "DESCENDING " : "ASCENDING ";
        list.emplace_back();
        list.push_back(prefix + "INDEX " + Name(index) + " ON " + relation + "(" + columns + ");");
        if (undo) undo->push_back("DROP INDEX " + Name(index) + ";");
    }
}

}  // namespace designer
