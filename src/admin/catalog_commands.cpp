// kestrel-admin's catalog command: the relations with their fields, constraints and indices, or the
// objects of another catalog page, one line each.
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "admin/command_line.h"
#include "admin/commands.h"
#include "admin/connect.h"
#include "admin/text_table.h"
#include "catalog/code_tables.h"
#include "catalog/constraints_dm.h"
#include "catalog/dependencies_dm.h"
#include "catalog/field_type_row.h"
#include "catalog/functions_dm.h"
#include "catalog/indexes_dm.h"
#include "catalog/mixed_dm.h"
#include "catalog/procedures_dm.h"
#include "catalog/relations_dm.h"
#include "catalog/trigger_dm.h"
#include "catalog/user_data_dm.h"
#include "catalog/views_dm.h"
#include "db/connection.h"
#include "db/data_set.h"

namespace admin {

namespace {

// Source text on one line: runs of white space become one blank.
std::string oneLine(const std::string& text) {
    std::string out;
    // blank records that white space was seen since the last character written. It becomes true
    // only once out holds something, so leading white space is dropped, and it turns into a blank
    // only before the next non-space, so trailing white space is dropped too. Example: "  a \n\t b
    // " gives "a b".
    bool blank = false;
    for (const char ch : text) {
        // The cast keeps bytes above 127, which are negative as char, within the range
        // std::isspace accepts.
        if (std::isspace(static_cast<unsigned char>(ch))) {
            blank = !out.empty();
        } else {
            if (blank) out += ' ';
            blank = false;
            out += ch;
        }
    }
    return out;
}

// The RDB$FIELD_NAME values of an index segment data set, in its order: "(A, B)".
std::string segmentList(const db::DataSet& segments) {
    // A negative col, tested in the loop condition, yields no entries, so the result is an empty
    // string.
    const int col = segments.columnIndex("RDB$FIELD_NAME");
    std::string out;
    for (size_t r = 0; col >= 0 && r < segments.rowCount(); ++r) {
        // The first name opens the list with "(" and each later one follows ", ". Rows A and B
        // build "(A", then "(A, B", and the return closes it to "(A, B)". No rows give "", not
        // "()".
        out += out.empty() ? "(" : ", ";
        out += segments.value(r, col).asString();
    }
    return out.empty() ? out : out + ")";
}

// One row per field of the relation: name, type text, user domain, NOT NULL and computed source.
// Fields is never moved here; its current row is read for every RelationFields row.
TextTable fieldTable(catalog::TRelationsDM& dm, int dialect) {
    TextTable t;
    db::DataSet& rf = dm.RelationFields;
    db::DataSet& f = dm.Fields;
    for (rf.first(); !rf.eof(); rf.next()) {
        const catalog::codes::FieldTypeInfo info = catalog::FieldTypeInfoOf(f);
        std::string type = catalog::codes::FieldTypeText(info, dialect);
        // An array field gets its dimension count appended. A type text T with 2 dimensions
        // becomes "T ARRAY (2 dimensions)", and with 1 becomes "T ARRAY (1 dimension)".
        if (const int dims = f.value("RDB$DIMENSIONS").asIntOr(0); dims > 0)
            type += " ARRAY (" + std::to_string(dims) + (dims == 1 ? " dimension)" : " dimensions)");

        const std::string source = rf.text("RDB$FIELD_SOURCE");
        // A domain is shown only when the field names a source that IsServerDomainName rejects. An
        // empty source shows none.
        const bool userDomain = !source.empty() && !catalog::codes::IsServerDomainName(source);
        // NOT NULL is shown when either the relation field row or the Fields row has RDB$NULL_FLAG
        // equal to 1.
        const bool notNull = rf.value("RDB$NULL_FLAG").asIntOr(0) == 1 || f.value("RDB$NULL_FLAG").asIntOr(0) == 1;
        const std::string computed = oneLine(f.text("RDB$COMPUTED_SOURCE"));
        // Columns that do not apply get an empty string, so every row has five cells in a fixed
        // order.
        t.add({rf.text("RDB$FIELD_NAME"), type, userDomain ? "domain " + source : "", notNull ? "NOT NULL" : "",
               computed.empty() ? "" : "computed by " + computed});
    }
    return t;
}

// One row per constraint of the relation: name and type, then the index name and its segment list
// when there is an index, then the foreign key's target or the check's source. Rows therefore hold
// two to five cells.
TextTable constraintTable(catalog::TRelationsDM& dm) {
    TextTable t;
    db::DataSet& rc = dm.RelationConstraints;
    for (rc.first(); !rc.eof(); rc.next()) {
        const std::string type = rc.text("RDB$CONSTRAINT_TYPE");
        const std::string index = rc.text("RDB$INDEX_NAME");
        std::vector<std::string> row = {rc.text("RDB$CONSTRAINT_NAME"), type};
        if (!index.empty()) {
            row.push_back("index " + index);
            row.push_back(segmentList(dm.RelConstIndexSegInformation));
        }
        if (type == "FOREIGN KEY") {
            std::string detail;
            // RefConstInd and RefConstraints are read at their current rows. The target columns
            // come from all rows of RefConstIndexSegment.
            detail = "references " + dm.RefConstInd.text("RDB$RELATION_NAME");
            const std::string target = segmentList(dm.RefConstIndexSegment);
            if (!target.empty()) detail += " " + target;
            // A rule adds text only when it is stored and its code is not NoAction. A stored text
            // for which ReferentialRuleCode returns a negative code is shown as stored. Example: a
            // known update code other than NoAction and an empty delete rule add only " on update
            // " and ReferentialRuleText of that code.
            for (const char* rule : {"RDB$UPDATE_RULE", "RDB$DELETE_RULE"}) {
                const std::string stored = dm.RefConstraints.text(rule);
                const int code = catalog::codes::ReferentialRuleCode(stored);
                if (stored.empty() || code == catalog::codes::rule::NoAction) continue;
                // rule is a const char*, so it is compared through std::string, by its characters
                // and not by its address.
                detail += std::string(rule == std::string("RDB$UPDATE_RULE") ? " on update " : " on delete ") +
                          (code < 0 ? stored : catalog::codes::ReferentialRuleText(code));
            }
            row.push_back(detail);
        } else if (type == "CHECK" && !dm.RelConstraintTrigger.isEmpty()) {
            // Firebird keeps the check's source with each of its two triggers.
            row.push_back(oneLine(dm.RelConstraintTrigger.text("RDB$TRIGGER_SOURCE")));
        }
        t.add(std::move(row));
    }
    return t;
}

// One row per index of the relation: name, flags, and its segment list. An index without segment
// rows shows its expression source instead.
TextTable indexTable(catalog::TRelationsDM& dm) {
    TextTable t;
    db::DataSet& ri = dm.RelationIndexes;
    for (ri.first(); !ri.eof(); ri.next()) {
        std::string flags;
        // flag appends word only when on, with a blank between words: unique and inactive give
        // "unique inactive", and no flags give an empty cell.
        auto flag = [&flags](bool on, const char* word) {
            if (!on) return;
            if (!flags.empty()) flags += ' ';
            flags += word;
        };
        flag(ri.value("RDB$UNIQUE_FLAG").asIntOr(0) == 1, "unique");
        flag(ri.value("RDB$INDEX_TYPE").asIntOr(0) == 1, "descending");
        flag(ri.value("RDB$INDEX_INACTIVE").asIntOr(0) == 1, "inactive");
        std::string columns = segmentList(dm.RelationIndexFields);
        // Without segment rows the column becomes "computed by" plus the expression on one line.
        // When the expression is empty as well, the cell stays empty.
        if (columns.empty()) {
            const std::string expression = oneLine(ri.text("RDB$EXPRESSION_SOURCE"));
            if (!expression.empty()) columns = "computed by " + expression;
        }
        t.add({ri.text("RDB$INDEX_NAME"), flags, columns});
    }
    return t;
}

// A non-null RDB$RELATION_TYPE decides, and only the value 1 means VIEW. When it is null, a
// non-null RDB$VIEW_BLR marks a view.
std::string relationKind(const db::DataSet& relations) {
    const db::Value type = relations.value("RDB$RELATION_TYPE");
    const bool view = type.isNull() ? !relations.value("RDB$VIEW_BLR").isNull() : type.asIntOr(0) == 1;
    return view ? "VIEW" : "TABLE";
}

// --- the other catalog pages --------------------------------------------------------------------

std::string joined(const std::vector<std::string>& parts, const char* separator = ", ") {
    // The separator goes only between parts: {"A", "B"} with ", " gives "A, B", and an empty
    // vector gives "".
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : separator) + p;
    return out;
}

// Any non-zero RDB$SYSTEM_FLAG counts as system. Zero gives an empty cell.
std::string systemMark(const db::DataSet& ds) { return ds.value("RDB$SYSTEM_FLAG").asIntOr(0) != 0 ? "system" : ""; }

// The dialect argument is not used by this page. View is walked from its first row for each Views
// row, and ViewFields for each View row; the text is built from whatever rows they hold at that
// moment.
TextTable viewsPage(db::Connection& c, int) {
    catalog::TViewsDM dm(c);
    dm.OpenViews();
    TextTable t;
    for (dm.Views.first(); !dm.Views.eof(); dm.Views.next()) {
        // One part per base relation: the relation and the view's fields that come from it.
        std::vector<std::string> bases;
        for (dm.View.first(); !dm.View.eof(); dm.View.next()) {
            std::vector<std::string> fields;
            for (dm.ViewFields.first(); !dm.ViewFields.eof(); dm.ViewFields.next())
                fields.push_back(dm.ViewFields.text("RDB$FIELD_NAME"));
            // A base A with fields X, Y and a base B with field Z give the cell "on A (X, Y), B
            // (Z)".
            bases.push_back(dm.View.text("RDB$RELATION_NAME") + " (" + joined(fields) + ")");
        }
        t.add({dm.Views.text("RDB$VIEW_NAME"), "on " + joined(bases)});
    }
    return t;
}

TextTable functionsPage(db::Connection& c, int) {
    catalog::TFunctionsDM dm(c);
    dm.OpenFunctions();
    TextTable t;
    for (dm.Functions.first(); !dm.Functions.eof(); dm.Functions.next()) {
        // The count is FunctionArguments' row count while Functions stands on the function. 1
        // gives "1 argument"; 0 or 3 give the plural.
        const size_t arguments = dm.FunctionArguments.rowCount();
        t.add({dm.Functions.text("RDB$FUNCTION_NAME"), "module " + dm.Functions.text("RDB$MODULE_NAME"),
               "entry " + dm.Functions.text("RDB$ENTRYPOINT"),
               std::to_string(arguments) + (arguments == 1 ? " argument" : " arguments")});
    }
    return t;
}

// Lists every index, not just one relation's. Flags are joined by blanks, for example "unique
// system", and the relation follows "on".
TextTable indicesPage(db::Connection& c, int) {
    catalog::TIndexesDM dm(c);
    dm.OpenIndexes();
    TextTable t;
    db::DataSet& ix = dm.Indexes;
    for (ix.first(); !ix.eof(); ix.next()) {
        std::vector<std::string> flags;
        if (ix.value("RDB$UNIQUE_FLAG").asIntOr(0) == 1) flags.push_back("unique");
        if (ix.value("RDB$INDEX_TYPE").asIntOr(0) == 1) flags.push_back("descending");
        if (ix.value("RDB$INDEX_INACTIVE").asIntOr(0) == 1) flags.push_back("inactive");
        if (ix.value("RDB$SYSTEM_FLAG").asIntOr(0) != 0) flags.push_back("system");
        std::string columns = segmentList(dm.IndexSegments);
        if (columns.empty()) {
            const std::string expression = oneLine(ix.text("RDB$EXPRESSION_SOURCE"));
            if (!expression.empty()) columns = "computed by " + expression;
        }
        t.add({ix.text("RDB$INDEX_NAME"), "on " + ix.text("RDB$RELATION_NAME"), joined(flags, " "), columns});
    }
    return t;
}

// A parameter whose RDB$PARAMETER_TYPE is 0 goes to the input list, and any other value to the
// output list. Each parameter is its name, a blank and the type text of ProcedureParamFieldInfo's
// current row.
TextTable proceduresPage(db::Connection& c, int dialect) {
    catalog::TProceduresDM dm(c);
    dm.OpenProcedures();
    TextTable t;
    db::DataSet& params = dm.ProcedureParameters;
    for (dm.Procedures.first(); !dm.Procedures.eof(); dm.Procedures.next()) {
        std::vector<std::string> in, out;
        for (params.first(); !params.eof(); params.next()) {
            const std::string p = params.text("RDB$PARAMETER_NAME") + " " +
                                  catalog::codes::FieldTypeText(catalog::FieldTypeInfoOf(dm.ProcedureParamFieldInfo), dialect);
            (params.value("RDB$PARAMETER_TYPE").asIntOr(0) == 0 ? in : out).push_back(p);
        }
        // No inputs give "()", and no outputs an empty cell. Input N and output R give "(N T1)"
        // and "returns (R T2)", where T1 and T2 are the type texts.
        t.add({dm.Procedures.text("RDB$PROCEDURE_NAME"), "(" + joined(in) + ")",
               out.empty() ? "" : "returns (" + joined(out) + ")"});
    }
    return t;
}

TextTable triggersPage(db::Connection& c, int) {
    catalog::TTriggerDM dm(c);
    dm.OpenTriggers();
    TextTable t;
    db::DataSet& tr = dm.Trigger;
    for (tr.first(); !tr.eof(); tr.next()) {
        const std::string label = catalog::codes::TriggerTypeLabel(tr.value("RDB$TRIGGER_TYPE").asInt());
        std::vector<std::string> flags;
        if (tr.value("RDB$TRIGGER_INACTIVE").asIntOr(0) == 1) flags.push_back("inactive");
        if (tr.value("RDB$SYSTEM_FLAG").asIntOr(0) != 0) flags.push_back("system");
        // A trigger with no relation name gets an empty relation cell instead of a bare "on ".
        const std::string relation = tr.text("RDB$RELATION_NAME");
        t.add({tr.text("RDB$TRIGGER_NAME"), relation.empty() ? "" : "on " + relation, label,
               "position " + std::to_string(tr.value("RDB$TRIGGER_SEQUENCE").asIntOr(0)), joined(flags, " ")});
    }
    return t;
}

// Constraints of all relations, five cells each: name, type, relation, index with segments, and
// detail. Unlike constraintTable, no update or delete rules are shown.
TextTable constraintsPage(db::Connection& c, int) {
    catalog::TConstraintsDM dm(c);
    dm.OpenConstraints();
    TextTable t;
    db::DataSet& cn = dm.Constraints;
    for (cn.first(); !cn.eof(); cn.next()) {
        const std::string type = cn.text("RDB$CONSTRAINT_TYPE");
        const std::string index = cn.text("RDB$INDEX_NAME");
        std::string detail;
        // The detail of a foreign key is its target relation and columns. That of a check with a
        // trigger row is its source on one line; any other type leaves the cell empty.
        if (type == "FOREIGN KEY")
            detail = "references " + dm.RefConstInd.text("RDB$RELATION_NAME") + " " + segmentList(dm.RefCnIndexFields);
        else if (type == "CHECK" && !dm.ConstraintsTrigger.isEmpty())
            detail = oneLine(dm.ConstraintsTrigger.text("RDB$TRIGGER_SOURCE"));
        t.add({cn.text("RDB$CONSTRAINT_NAME"), type, "on " + cn.text("RDB$RELATION_NAME"),
               index.empty() ? "" : "index " + index + " " + segmentList(dm.ConstIndFields), detail});
    }
    return t;
}

// A user with 3 URelations rows and no MemberOf rows gives "privileges on 3 objects" and an empty
// third cell.
TextTable usersPage(db::Connection& c, int) {
    catalog::TUserDataDM dm(c);
    dm.OpenUserData();
    TextTable t;
    for (dm.Users.first(); !dm.Users.eof(); dm.Users.next()) {
        // The objects it holds privileges on (a role it belongs to counts as one) and its roles.
        const size_t objects = dm.URelations.rowCount();
        std::vector<std::string> roles;
        for (size_t r = 0; r < dm.MemberOf.rowCount(); ++r)
            roles.push_back(dm.MemberOf.value(r, dm.MemberOf.columnIndex("RDB$RELATION_NAME")).asString());
        t.add({dm.Users.text("RDB$USER"),
               "privileges on " + std::to_string(objects) + (objects == 1 ? " object" : " objects"),
               roles.empty() ? "" : "member of " + joined(roles)});
    }
    return t;
}

// Cells come in the order name, type, NOT NULL, default, check, with both sources flattened by
// oneLine.
TextTable domainsPage(db::Connection& c, int dialect) {
    catalog::TMixedDM dm(c);
    dm.OpenMixed();
    TextTable t;
    db::DataSet& d = dm.Domains;
    for (d.first(); !d.eof(); d.next()) {
        const std::string check = oneLine(d.text("RDB$VALIDATION_SOURCE"));
        const std::string deflt = oneLine(d.text("RDB$DEFAULT_SOURCE"));
        t.add({d.text("RDB$FIELD_NAME"), catalog::codes::FieldTypeText(catalog::FieldTypeInfoOf(d), dialect),
               d.value("RDB$NULL_FLAG").asIntOr(0) == 1 ? "NOT NULL" : "", deflt, check});
    }
    return t;
}

// One row per generator: name, "id" and its number, and the system mark.
TextTable generatorsPage(db::Connection& c, int) {
    catalog::TMixedDM dm(c);
    dm.OpenMixed();
    TextTable t;
    db::DataSet& g = dm.Generators;
    for (g.first(); !g.eof(); g.next())
        t.add({g.text("RDB$GENERATOR_NAME"), "id " + std::to_string(g.value("RDB$GENERATOR_ID").asIntOr(0)), systemMark(g)});
    return t;
}

// One row per exception: name, "number" and its number, and its message as stored.
TextTable exceptionsPage(db::Connection& c, int) {
    catalog::TMixedDM dm(c);
    dm.OpenMixed();
    TextTable t;
    db::DataSet& e = dm.Exceptions;
    for (e.first(); !e.eof(); e.next())
        t.add({e.text("RDB$EXCEPTION_NAME"), "number " + std::to_string(e.value("RDB$EXCEPTION_NUMBER").asIntOr(0)),
               e.text("RDB$MESSAGE")});
    return t;
}

TextTable dependenciesPage(db::Connection& c, int) {
    // Every dependency of the database, as the dependency page shows it.
    catalog::TDependenciesDM dm(c);
    dm.SetDependencies(0);
    TextTable t;
    db::DataSet& d = dm.Dependencies;
    using catalog::codes::DependencyLabel;
    for (d.first(); !d.eof(); d.next()) {
        const std::string field = d.text("RDB$FIELD_NAME");
        // Both type cells use the Grid form of the label. The field cell is filled only when the
        // dependency names a field.
        t.add({d.text("RDB$DEPENDENT_NAME"),
               catalog::codes::DependencyTypeLabel(d.value("RDB$DEPENDENT_TYPE").asIntOr(0), DependencyLabel::Grid),
               "on " + d.text("RDB$DEPENDED_ON_NAME"),
               catalog::codes::DependencyTypeLabel(d.value("RDB$DEPENDED_ON_TYPE").asIntOr(0), DependencyLabel::Grid),
               field.empty() ? "" : "field " + field});
    }
    return t;
}

using PagePrinter = TextTable (*)(db::Connection&, int dialect);

// The names accepted by --page, paired with their printers. This order is also the order in which
// the unknown-page error lists them, and the vector is built once, on the first call.
const std::vector<std::pair<std::string, PagePrinter>>& catalogPages() {
    static const std::vector<std::pair<std::string, PagePrinter>> pages = {
        {"views", viewsPage},           {"functions", functionsPage},   {"indices", indicesPage},
        {"procedures", proceduresPage}, {"triggers", triggersPage},     {"constraints", constraintsPage},
        {"users", usersPage},           {"domains", domainsPage},       {"generators", generatorsPage},
        {"exceptions", exceptionsPage}, {"dependencies", dependenciesPage}};
    return pages;
}

// The name must match exactly, case included. Otherwise UsageError names the bad page and lists
// all eleven, separated by ", ".
PagePrinter findPage(const std::string& name) {
    for (const auto& [page, printer] : catalogPages())
        if (page == name) return printer;
    std::string valid;
    for (const auto& page : catalogPages()) valid += (valid.empty() ? "" : ", ") + page.first;
    throw UsageError("catalog: unknown page \"" + name + "\"; the pages are " + valid);
}

}  // namespace

// A blank line separates relation blocks, and none precedes the first. Each block is a
// kind-and-name line followed by the three sections, built from dm's other data sets while
// Relations stands on that relation.
void PrintCatalog(catalog::TRelationsDM& dm, int dialect, std::ostream& out) {
    db::DataSet& relations = dm.Relations;
    bool firstBlock = true;
    for (relations.first(); !relations.eof(); relations.next()) {
        if (!firstBlock) out << "\n";
        firstBlock = false;
        out << relationKind(relations) << " " << relations.text("RDB$RELATION_NAME") << "\n";
        printSection(out, "Fields", fieldTable(dm, dialect));
        printSection(out, "Constraints", constraintTable(dm));
        printSection(out, "Indices", indexTable(dm));
    }
}

// Connects first, then opens the relation queries on that connection, and only then prints.
void Catalog(const std::string& dbPath, const Credentials& login, std::ostream& out) {
    db::Connection connection;
    Connect(connection, dbPath, login);
    catalog::TRelationsDM relations(connection);
    relations.OpenRelationQuerys();
    PrintCatalog(relations, connection.dialect(), out);
}

// Checks the page name, connects, and prints the chosen page's table with the connection's
// dialect.
void CatalogPage(const std::string& dbPath, const std::string& page, const Credentials& login, std::ostream& out) {
    const PagePrinter printer = findPage(page);  // a wrong name before connecting
    db::Connection connection;
    Connect(connection, dbPath, login);
    printer(connection, connection.dialect()).print(out, "");
}

}  // namespace admin
