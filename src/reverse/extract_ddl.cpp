#include "reverse/extract_ddl.h"

#include <ibase.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalog/field_type_text.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/sql_names.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace reverse {

namespace {

// --- reading ------------------------------------------------------------------------------------

// One query over the catalog, read row by row; NULL reads as the given fallback. Names and small
// numbers are taken straight from the row buffer: a large catalog has hundreds of thousands of rows.
class Rows {
public:
    Rows(db::Connection& c, db::Transaction& t, const std::string& sql) : st_(c, sql, &t, false) { st_.open(); }
    bool next() { return st_.fetch(); }
    bool null(int col) const { return st_.isNull(st_.rowBuffer(), col); }

    std::string text(int col) const {
        if (null(col)) return {};
        const db::Column& c = st_.columns()[static_cast<size_t>(col)];
        const char* p = reinterpret_cast<const char*>(st_.rowBuffer() + c.offset);
        if (c.type == SQL_TEXT) {
            size_t n = c.length;
            while (n > 0 && p[n - 1] == ' ') --n;
            return std::string(p, n);
        }
        if (c.type == SQL_VARYING) {
            std::uint16_t n;
            std::memcpy(&n, p, sizeof n);
            return std::string(p + sizeof n, n);
        }
        return st_.value(col).asString();  // blobs
    }

    std::int64_t big(int col, std::int64_t ifNull = 0) const {
        if (null(col)) return ifNull;
        const db::Column& c = st_.columns()[static_cast<size_t>(col)];
        const unsigned char* p = st_.rowBuffer() + c.offset;
        if (c.scale == 0) {
            if (c.type == SQL_SHORT) return load<std::int16_t>(p);
            if (c.type == SQL_LONG) return load<std::int32_t>(p);
            if (c.type == SQL_INT64) return load<std::int64_t>(p);
        }
        return st_.value(col).asInt();
    }
    int number(int col, int ifNull = 0) const { return static_cast<int>(big(col, ifNull)); }
    // A 64-bit number the query casts to text: a dialect 1 statement would hand it over as a double.
    std::int64_t bigFromText(int col, std::int64_t ifNull = 0) const {
        return null(col) ? ifNull : std::stoll(text(col));
    }

private:
    template <class T>
    static T load(const unsigned char* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    db::Statement st_;
};

struct Field {  // a row of RDB$FIELDS, or the type columns of a function argument
    std::string name;
    int type = 0, subType = 0, length = 0, characterLength = 0, precision = 0, scale = 0, segmentLength = 0;
    int charSetId = -1, collationId = -1;  // -1: NULL
    bool notNull = false;
    bool system = false;
    std::string defaultSource, validationSource, computedSource, description;
    std::vector<std::pair<std::int64_t, std::int64_t>> bounds;  // array dimensions, lower and upper
};

struct Column {
    std::string name, source;
    int position = 0;
    bool notNull = false;
    int collationId = -1;
    int identityType = -1;  // -1: no identity column
    std::string defaultSource, description, generator;
    std::string notNullConstraint;  // the user's name of its NOT NULL constraint
};

struct Relation {
    std::string name;
    int type = 0;  // RDB$RELATION_TYPE
    bool view = false;
    std::string viewSource, externalFile, description;
    std::vector<Column> columns;
};

struct Index {
    std::string name, relation, foreignKey, expression, description;
    bool unique = false, descending = false, inactive = false;
    bool ofConstraint = false;
    std::vector<std::string> segments;
};

struct Constraint {
    std::string name, type, relation, index;
    std::string updateRule, deleteRule;
    std::vector<std::string> triggers;  // CHECK: its triggers; NOT NULL: the field
};

struct Trigger {
    std::string name, relation, source, description, engine, entryPoint;
    std::int64_t type = 0;
    int sequence = 0;
    bool inactive = false;
    int systemFlag = 0;
};

struct Parameter {  // a procedure parameter or a stored function argument
    std::string name, source, defaultSource, description, relationName, fieldName;
    int number = 0;
    int direction = 0;  // 0 input, 1 output
    int collationId = -1;
    bool notNull = false;
    int mechanism = 0;  // 1: TYPE OF
};

struct Procedure {
    std::string name, source, description, engine, entryPoint;
    int type = 0;  // 1 selectable, 2 executable
    std::vector<Parameter> inputs, outputs;
};

struct UdfArgument {
    int position = 0;
    int mechanism = 0;
    Field type;
};

struct Function {
    std::string name, module, entryPoint, description, source, engine;
    int returnArgument = 0;
    bool legacy = false, deterministic = false;
    std::vector<UdfArgument> udfArguments;      // DECLARE EXTERNAL FUNCTION
    std::vector<Parameter> arguments;           // stored function
    Parameter result;
};

struct Package {
    std::string name, header, body, description;
};

struct Generator {
    std::string name, description;
    std::int64_t initial = 0, increment = 1, value = 0;
};

struct Exception {
    std::string name, message, description;
};

struct BlobFilter {
    std::string name, entryPoint, module, description;
    int input = 0, output = 0;
};

struct Role {
    std::string name, description;
};

struct Privilege {
    std::string user, grantor, privilege, object, field;
    int grantOption = 0, userType = 0, objectType = 0;
};

// --- names and text -----------------------------------------------------------------------------

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool digitsOnly(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// INTEG_n: the name the server gives a constraint declared without one.
bool generatedConstraintName(std::string_view name) {
    return startsWith(name, "INTEG_") && digitsOnly(name.substr(6));
}

// RDB$PRIMARYn, RDB$FOREIGNn, RDB$n: the names of constraint indices declared without one.
bool generatedIndexName(std::string_view name) { return startsWith(name, "RDB$"); }

// RDB$n: the domain the server makes for a column or parameter declared with a type.
bool implicitDomain(const Field& f) { return startsWith(f.name, "RDB$"); }

// The number of a generated name (INTEG_12 -> 12), for keeping their order of creation.
long generatedNumber(std::string_view name) {
    size_t i = name.size();
    while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
    return i < name.size() ? std::strtol(std::string(name.substr(i)).c_str(), nullptr, 10) : 0;
}

std::string trimmed(std::string_view s) {
    const auto notSpace = [](char c) { return !std::isspace(static_cast<unsigned char>(c)); };
    auto b = std::find_if(s.begin(), s.end(), notSpace);
    auto e = std::find_if(s.rbegin(), s.rend(), notSpace).base();
    return b < e ? std::string(b, e) : std::string();
}

// Does the text (after leading white space) begin with the keyword, ignoring case?
bool beginsWithWord(std::string_view text, std::string_view word) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (text.size() - i < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(text[i + k])) != word[k]) return false;
    const size_t after = i + word.size();
    return after == text.size() || !(std::isalnum(static_cast<unsigned char>(text[after])) || text[after] == '_' ||
                                     text[after] == '$');
}

// Text that ends a statement: the terminator follows on the same line unless the last line holds a
// "--" comment, which would swallow it.
void endStatement(std::string& out, const std::string& text, const std::string& terminator) {
    out += text;
    const size_t lastLine = text.rfind('\n');
    if (text.find("--", lastLine == std::string::npos ? 0 : lastLine) != std::string::npos) out += '\n';
    out += terminator;
    out += '\n';
}

// --- the catalog ---------------------------------------------------------------------------------

class Extractor {
public:
    explicit Extractor(db::Connection& c) : connection_(c), dialect_(c.dialect()) {}

    std::string run() {
        db::Transaction tx(connection_, db::Isolation::Concurrency);
        read(tx);
        tx.commit();
        return write();
    }

private:
    // --- reading the catalog, one query per system table ---

    void read(db::Transaction& tx) {
        readCharacterSets(tx);
        readDatabase(tx);
        readFields(tx);
        readRelations(tx);
        readConstraints(tx);
        readIndices(tx);
        readTriggers(tx);
        readProcedures(tx);
        readFunctions(tx);
        readPackages(tx);
        readGenerators(tx);
        readExceptions(tx);
        readFilters(tx);
        readRoles(tx);
        readPrivileges(tx);
        readViewDependencies(tx);
    }

    void readCharacterSets(db::Transaction& tx) {
        Rows cs(connection_, tx, "SELECT RDB$CHARACTER_SET_ID, RDB$CHARACTER_SET_NAME FROM RDB$CHARACTER_SETS");
        while (cs.next()) charSetNames_[cs.number(0)] = cs.text(1);
        Rows co(connection_, tx, "SELECT RDB$CHARACTER_SET_ID, RDB$COLLATION_ID, RDB$COLLATION_NAME FROM RDB$COLLATIONS");
        while (co.next()) collationNames_[{co.number(0), co.number(1)}] = co.text(2);
    }

    void readDatabase(db::Transaction& tx) {
        Rows r(connection_, tx, "SELECT RDB$CHARACTER_SET_NAME, RDB$DESCRIPTION FROM RDB$DATABASE");
        if (!r.next()) return;
        const std::string name = r.text(0);
        databaseDescription_ = r.text(1);
        for (const auto& [id, n] : charSetNames_)
            if (n == name) databaseCharSet_ = id;
    }

    void readFields(db::Transaction& tx) {
        Rows r(connection_, tx,
               "SELECT RDB$FIELD_NAME, RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE, RDB$FIELD_LENGTH, RDB$CHARACTER_LENGTH,"
               " RDB$FIELD_PRECISION, RDB$FIELD_SCALE, RDB$SEGMENT_LENGTH, RDB$CHARACTER_SET_ID, RDB$COLLATION_ID,"
               " RDB$NULL_FLAG, RDB$DEFAULT_SOURCE, RDB$VALIDATION_SOURCE, RDB$COMPUTED_SOURCE, RDB$DESCRIPTION,"
               " RDB$SYSTEM_FLAG, RDB$DIMENSIONS FROM RDB$FIELDS");
        std::vector<size_t> withDimensions;
        while (r.next()) {
            Field f;
            f.name = r.text(0);
            f.type = r.number(1);
            f.subType = r.number(2);
            f.length = r.number(3);
            f.characterLength = r.number(4);
            f.precision = r.number(5);
            f.scale = r.number(6);
            f.segmentLength = r.number(7);
            f.charSetId = r.number(8, -1);
            f.collationId = r.number(9, -1);
            f.notNull = r.number(10) == 1;
            f.defaultSource = trimmed(r.text(11));
            f.validationSource = trimmed(r.text(12));
            f.computedSource = trimmed(r.text(13));
            f.description = r.text(14);
            f.system = r.number(15) != 0;
            if (r.number(16) > 0) withDimensions.push_back(fields_.size());
            fieldIndex_.emplace(f.name, fields_.size());
            fields_.push_back(std::move(f));
        }
        if (withDimensions.empty()) return;
        Rows d(connection_, tx,
               "SELECT RDB$FIELD_NAME, RDB$DIMENSION, RDB$LOWER_BOUND, RDB$UPPER_BOUND FROM RDB$FIELD_DIMENSIONS");
        std::map<std::string, std::map<int, std::pair<std::int64_t, std::int64_t>>> bounds;
        while (d.next()) bounds[d.text(0)][d.number(1)] = {d.big(2, 1), d.big(3)};
        for (const auto& [name, dims] : bounds) {
            Field* f = field(name);
            if (!f) continue;
            for (const auto& [dim, b] : dims) f->bounds.push_back(b);
        }
    }

    void readRelations(db::Transaction& tx) {
        Rows r(connection_, tx,
               "SELECT RDB$RELATION_NAME, RDB$RELATION_TYPE, CASE WHEN RDB$VIEW_BLR IS NULL THEN 0 ELSE 1 END, RDB$VIEW_SOURCE,"
               " RDB$EXTERNAL_FILE, RDB$DESCRIPTION FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        while (r.next()) {
            Relation rel;
            rel.name = r.text(0);
            rel.type = r.number(1);
            rel.view = rel.type == 1 || (r.null(1) && r.big(2) != 0);
            rel.viewSource = trimmed(r.text(3));
            rel.externalFile = r.text(4);
            rel.description = r.text(5);
            relationIndex_.emplace(rel.name, relations_.size());
            relations_.push_back(std::move(rel));
        }
        std::sort(relations_.begin(), relations_.end(), [](const Relation& a, const Relation& b) { return a.name < b.name; });
        relationIndex_.clear();
        for (size_t i = 0; i < relations_.size(); ++i) relationIndex_.emplace(relations_[i].name, i);

        Rows f(connection_, tx,
               "SELECT RDB$RELATION_NAME, RDB$FIELD_NAME, RDB$FIELD_SOURCE, RDB$FIELD_POSITION, RDB$NULL_FLAG,"
               " RDB$DEFAULT_SOURCE, RDB$COLLATION_ID, RDB$DESCRIPTION, RDB$IDENTITY_TYPE, RDB$GENERATOR_NAME"
               " FROM RDB$RELATION_FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        // The rows come grouped by relation, mostly: the last relation is looked up once.
        std::string lastName;
        Relation* rel = nullptr;
        while (f.next()) {
            std::string name = f.text(0);
            if (name != lastName) {
                rel = relation(name);
                lastName = std::move(name);
            }
            if (!rel) continue;
            Column c;
            c.name = f.text(1);
            c.source = f.text(2);
            c.position = f.number(3);
            c.notNull = f.number(4) == 1;
            c.defaultSource = trimmed(f.text(5));
            c.collationId = f.number(6, -1);
            c.description = f.text(7);
            c.identityType = f.number(8, -1);
            c.generator = f.text(9);
            rel->columns.push_back(std::move(c));
        }
        for (auto& rel : relations_)
            std::sort(rel.columns.begin(), rel.columns.end(), [](const Column& a, const Column& b) {
                return a.position != b.position ? a.position < b.position : a.name < b.name;
            });
    }

    void readConstraints(db::Transaction& tx) {
        Rows r(connection_, tx,
               "SELECT RDB$CONSTRAINT_NAME, RDB$CONSTRAINT_TYPE, RDB$RELATION_NAME, RDB$INDEX_NAME"
               " FROM RDB$RELATION_CONSTRAINTS");
        while (r.next()) {
            Constraint c;
            c.relation = r.text(2);
            if (!relation(c.relation)) continue;
            c.name = r.text(0);
            c.type = r.text(1);
            c.index = r.text(3);
            constraintIndex_.emplace(c.name, constraints_.size());
            constraints_.push_back(std::move(c));
        }
        Rows ref(connection_, tx, "SELECT RDB$CONSTRAINT_NAME, RDB$UPDATE_RULE, RDB$DELETE_RULE FROM RDB$REF_CONSTRAINTS");
        while (ref.next()) {
            if (Constraint* c = constraint(ref.text(0))) {
                c->updateRule = ref.text(1);
                c->deleteRule = ref.text(2);
            }
        }
        Rows check(connection_, tx, "SELECT RDB$CONSTRAINT_NAME, RDB$TRIGGER_NAME FROM RDB$CHECK_CONSTRAINTS");
        while (check.next())
            if (Constraint* c = constraint(check.text(0))) c->triggers.push_back(check.text(1));
        // A user-named NOT NULL constraint keeps its name with its column.
        for (const Constraint& c : constraints_) {
            if (c.type != "NOT NULL" || generatedConstraintName(c.name) || c.triggers.empty()) continue;
            Relation* rel = relation(c.relation);
            for (Column& col : rel->columns)
                if (col.name == c.triggers.front()) col.notNullConstraint = c.name;
        }
    }

    void readIndices(db::Transaction& tx) {
        Rows r(connection_, tx,
               "SELECT RDB$INDEX_NAME, RDB$RELATION_NAME, RDB$UNIQUE_FLAG, RDB$INDEX_TYPE, RDB$INDEX_INACTIVE,"
               " RDB$FOREIGN_KEY, RDB$EXPRESSION_SOURCE, RDB$DESCRIPTION FROM RDB$INDICES"
               " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        while (r.next()) {
            Index ix;
            ix.relation = r.text(1);
            if (!relation(ix.relation)) continue;
            ix.name = r.text(0);
            ix.unique = r.number(2) == 1;
            ix.descending = r.number(3) == 1;
            ix.inactive = r.number(4) == 1;
            ix.foreignKey = r.text(5);
            ix.expression = trimmed(r.text(6));
            ix.description = r.text(7);
            indexIndex_.emplace(ix.name, indices_.size());
            indices_.push_back(std::move(ix));
        }
        Rows s(connection_, tx, "SELECT RDB$INDEX_NAME, RDB$FIELD_NAME, RDB$FIELD_POSITION FROM RDB$INDEX_SEGMENTS");
        std::vector<std::vector<std::pair<int, std::string>>> segments(indices_.size());
        std::string lastName;
        Index* ix = nullptr;
        while (s.next()) {
            std::string name = s.text(0);
            if (name != lastName) {
                ix = index(name);
                lastName = std::move(name);
            }
            if (ix) segments[static_cast<size_t>(ix - indices_.data())].emplace_back(s.number(2), s.text(1));
        }
        for (size_t i = 0; i < indices_.size(); ++i) {
            std::sort(segments[i].begin(), segments[i].end());
            for (auto& [position, fieldName] : segments[i]) indices_[i].segments.push_back(std::move(fieldName));
        }
        for (const Constraint& c : constraints_)
            if (Index* ix = c.index.empty() ? nullptr : index(c.index)) ix->ofConstraint = true;
    }

    void readTriggers(db::Transaction& tx) {
        // User triggers (flag 0) and the triggers that carry check constraints (flag 3).
        Rows r(connection_, tx,
               "SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_SEQUENCE,"
               " CAST(RDB$TRIGGER_TYPE AS VARCHAR(21)),"
               " RDB$TRIGGER_SOURCE, RDB$TRIGGER_INACTIVE, RDB$SYSTEM_FLAG, RDB$DESCRIPTION, RDB$ENGINE_NAME,"
               " RDB$ENTRYPOINT FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) IN (0, 3)");
        while (r.next()) {
            Trigger t;
            t.name = r.text(0);
            t.relation = r.text(1);
            t.sequence = r.number(2);
            t.type = r.bigFromText(3);
            t.source = trimmed(r.text(4));
            t.inactive = r.number(5) == 1;
            t.systemFlag = r.number(6);
            t.description = r.text(7);
            t.engine = r.text(8);
            t.entryPoint = r.text(9);
            if (t.systemFlag == 3) {
                checkSources_.emplace(t.name, std::move(t.source));
                continue;
            }
            triggers_.push_back(std::move(t));
        }
    }

    Parameter readParameter(const Rows& r, int first) {
        Parameter p;
        p.name = r.text(first);
        p.number = r.number(first + 1);
        p.direction = r.number(first + 2);
        p.source = r.text(first + 3);
        p.description = r.text(first + 4);
        p.defaultSource = trimmed(r.text(first + 5));
        p.collationId = r.number(first + 6, -1);
        p.notNull = r.number(first + 7) == 1;
        p.mechanism = r.number(first + 8);
        p.fieldName = r.text(first + 9);
        p.relationName = r.text(first + 10);
        return p;
    }

    void readProcedures(db::Transaction& tx) {
        Rows r(connection_, tx,
               "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE, RDB$DESCRIPTION, RDB$PROCEDURE_TYPE,"
               " RDB$ENGINE_NAME, RDB$ENTRYPOINT FROM RDB$PROCEDURES"
               " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL");
        while (r.next()) {
            Procedure p;
            p.name = r.text(0);
            p.source = trimmed(r.text(1));
            p.description = r.text(2);
            p.type = r.number(3);
            p.engine = r.text(4);
            p.entryPoint = r.text(5);
            procedureIndex_.emplace(p.name, procedures_.size());
            procedures_.push_back(std::move(p));
        }
        Rows a(connection_, tx,
               "SELECT RDB$PROCEDURE_NAME, RDB$PARAMETER_NAME, RDB$PARAMETER_NUMBER, RDB$PARAMETER_TYPE,"
               " RDB$FIELD_SOURCE, RDB$DESCRIPTION, RDB$DEFAULT_SOURCE, RDB$COLLATION_ID, RDB$NULL_FLAG,"
               " RDB$PARAMETER_MECHANISM, RDB$FIELD_NAME, RDB$RELATION_NAME FROM RDB$PROCEDURE_PARAMETERS"
               " WHERE RDB$PACKAGE_NAME IS NULL");
        while (a.next()) {
            const auto it = procedureIndex_.find(a.text(0));
            if (it == procedureIndex_.end()) continue;
            Parameter p = readParameter(a, 1);
            Procedure& proc = procedures_[it->second];
            (p.direction == 0 ? proc.inputs : proc.outputs).push_back(std::move(p));
        }
        const auto byNumber = [](const Parameter& x, const Parameter& y) { return x.number < y.number; };
        for (auto& p : procedures_) {
            std::sort(p.inputs.begin(), p.inputs.end(), byNumber);
            std::sort(p.outputs.begin(), p.outputs.end(), byNumber);
        }
        std::sort(procedures_.begin(), procedures_.end(), [](const Procedure& x, const Procedure& y) { return x.name < y.name; });
        procedureIndex_.clear();
        for (size_t i = 0; i < procedures_.size(); ++i) procedureIndex_.emplace(procedures_[i].name, i);
    }

    void readFunctions(db::Transaction& tx) {
        Rows r(connection_, tx,
               "SELECT RDB$FUNCTION_NAME, RDB$MODULE_NAME, RDB$ENTRYPOINT, RDB$RETURN_ARGUMENT, RDB$DESCRIPTION,"
               " RDB$LEGACY_FLAG, RDB$FUNCTION_SOURCE, RDB$ENGINE_NAME, RDB$DETERMINISTIC_FLAG FROM RDB$FUNCTIONS"
               " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL");
        while (r.next()) {
            Function f;
            f.name = r.text(0);
            f.module = r.text(1);
            f.entryPoint = r.text(2);
            f.returnArgument = r.number(3);
            f.description = r.text(4);
            f.legacy = r.number(5) == 1;
            f.source = trimmed(r.text(6));
            f.engine = r.text(7);
            f.deterministic = r.number(8) == 1;
            functionIndex_.emplace(f.name, functions_.size());
            functions_.push_back(std::move(f));
        }
        if (functions_.empty()) return;
        Rows a(connection_, tx,
               "SELECT RDB$FUNCTION_NAME, RDB$ARGUMENT_NAME, RDB$ARGUMENT_POSITION, 0, RDB$FIELD_SOURCE,"
               " RDB$DESCRIPTION, RDB$DEFAULT_SOURCE, RDB$COLLATION_ID, RDB$NULL_FLAG, RDB$ARGUMENT_MECHANISM,"
               " RDB$FIELD_NAME, RDB$RELATION_NAME, RDB$MECHANISM, RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE,"
               " RDB$FIELD_LENGTH, RDB$CHARACTER_LENGTH, RDB$FIELD_PRECISION, RDB$FIELD_SCALE, RDB$CHARACTER_SET_ID"
               " FROM RDB$FUNCTION_ARGUMENTS WHERE RDB$PACKAGE_NAME IS NULL");
        while (a.next()) {
            const auto it = functionIndex_.find(a.text(0));
            if (it == functionIndex_.end()) continue;
            Function& f = functions_[it->second];
            if (f.legacy) {
                UdfArgument u;
                u.position = a.number(2);
                u.mechanism = a.number(12);
                u.type.type = a.number(13);
                u.type.subType = a.number(14);
                u.type.length = a.number(15);
                u.type.characterLength = a.number(16);
                u.type.precision = a.number(17);
                u.type.scale = a.number(18);
                u.type.charSetId = a.number(19, -1);
                f.udfArguments.push_back(std::move(u));
                continue;
            }
            Parameter p = readParameter(a, 1);
            if (p.number == f.returnArgument) f.result = std::move(p);
            else f.arguments.push_back(std::move(p));
        }
        for (auto& f : functions_) {
            std::sort(f.udfArguments.begin(), f.udfArguments.end(),
                      [](const UdfArgument& x, const UdfArgument& y) { return x.position < y.position; });
            std::sort(f.arguments.begin(), f.arguments.end(),
                      [](const Parameter& x, const Parameter& y) { return x.number < y.number; });
        }
        std::sort(functions_.begin(), functions_.end(), [](const Function& x, const Function& y) { return x.name < y.name; });
        functionIndex_.clear();
        for (size_t i = 0; i < functions_.size(); ++i) functionIndex_.emplace(functions_[i].name, i);
    }

    void readPackages(db::Transaction& tx) {
        Rows r(connection_, tx,
               "SELECT RDB$PACKAGE_NAME, RDB$PACKAGE_HEADER_SOURCE, RDB$PACKAGE_BODY_SOURCE, RDB$DESCRIPTION"
               " FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$PACKAGE_NAME");
        while (r.next()) packages_.push_back({r.text(0), trimmed(r.text(1)), trimmed(r.text(2)), r.text(3)});
    }

    void readGenerators(db::Transaction& tx) {
        // Identity columns' generators (flag 6) are read too: the column carries their value.
        Rows r(connection_, tx,
               "SELECT RDB$GENERATOR_NAME, CAST(RDB$INITIAL_VALUE AS VARCHAR(21)), RDB$GENERATOR_INCREMENT,"
               " RDB$DESCRIPTION,"
               " RDB$SYSTEM_FLAG FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) IN (0, 6)"
               " ORDER BY RDB$GENERATOR_NAME");
        std::vector<Generator> identity;
        while (r.next()) {
            Generator g{r.text(0), r.text(3), r.bigFromText(1), r.big(2, 1), 0};
            (r.number(4) == 6 ? identity : generators_).push_back(std::move(g));
        }
        // The current values, many generators per query.
        std::vector<Generator*> all;
        for (auto& g : generators_) all.push_back(&g);
        for (auto& g : identity) all.push_back(&g);
        constexpr size_t kBatch = 200;
        for (size_t from = 0; from < all.size(); from += kBatch) {
            const size_t to = std::min(all.size(), from + kBatch);
            std::string sql = "SELECT ";
            for (size_t i = from; i < to; ++i) {
                if (i > from) sql += ", ";
                sql += "CAST(GEN_ID(" + db::quoteName(all[i]->name, dialect_) + ", 0) AS VARCHAR(21))";
            }
            sql += " FROM RDB$DATABASE";
            Rows v(connection_, tx, sql);
            if (!v.next()) continue;
            for (size_t i = from; i < to; ++i) all[i]->value = v.bigFromText(static_cast<int>(i - from));
        }
        for (auto& g : identity) identityGenerators_.emplace(g.name, std::move(g));
    }

    void readExceptions(db::Transaction& tx) {
        Rows r(connection_, tx,
               "SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE, RDB$DESCRIPTION FROM RDB$EXCEPTIONS"
               " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$EXCEPTION_NAME");
        while (r.next()) exceptions_.push_back({r.text(0), r.text(1), r.text(2)});
    }

    void readFilters(db::Transaction& tx) {
        Rows r(connection_, tx,
               "SELECT RDB$FUNCTION_NAME, RDB$ENTRYPOINT, RDB$MODULE_NAME, RDB$DESCRIPTION, RDB$INPUT_SUB_TYPE,"
               " RDB$OUTPUT_SUB_TYPE FROM RDB$FILTERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
               " ORDER BY RDB$FUNCTION_NAME");
        while (r.next()) filters_.push_back({r.text(0), r.text(1), r.text(2), r.text(3), r.number(4), r.number(5)});
    }

    void readRoles(db::Transaction& tx) {
        Rows r(connection_, tx,
               "SELECT RDB$ROLE_NAME, RDB$DESCRIPTION FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
               " ORDER BY RDB$ROLE_NAME");
        while (r.next()) roles_.push_back({r.text(0), r.text(1)});
    }

    void readPrivileges(db::Transaction& tx) {
        Rows r(connection_, tx,
               "SELECT RDB$USER, RDB$GRANTOR, RDB$PRIVILEGE, RDB$GRANT_OPTION, RDB$RELATION_NAME, RDB$FIELD_NAME,"
               " RDB$USER_TYPE, RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES"
               // What an object's owner holds on it comes with the object.
               " WHERE RDB$USER_TYPE <> 8 OR RDB$USER <> RDB$GRANTOR");
        while (r.next())
            privileges_.push_back({r.text(0), r.text(1), r.text(2), r.text(4), r.text(5), r.number(3), r.number(6), r.number(7)});
    }

    void readViewDependencies(db::Transaction& tx) {
        bool anyView = false;
        for (const auto& rel : relations_) anyView = anyView || rel.view;
        if (!anyView) return;
        Rows r(connection_, tx,
               "SELECT RDB$DEPENDENT_NAME, RDB$DEPENDED_ON_NAME FROM RDB$DEPENDENCIES"
               " WHERE RDB$DEPENDENT_TYPE = 1 AND RDB$DEPENDED_ON_TYPE IN (0, 1)");
        while (r.next()) viewDependencies_[r.text(0)].insert(r.text(1));
    }

    // --- lookups ---

    template <class T>
    static T* find(std::vector<T>& list, const std::unordered_map<std::string, size_t>& idx, const std::string& name) {
        const auto it = idx.find(name);
        return it == idx.end() ? nullptr : &list[it->second];
    }
    Field* field(const std::string& n) { return find(fields_, fieldIndex_, n); }
    Relation* relation(const std::string& n) { return find(relations_, relationIndex_, n); }
    Constraint* constraint(const std::string& n) { return find(constraints_, constraintIndex_, n); }
    Index* index(const std::string& n) { return find(indices_, indexIndex_, n); }

    // --- text pieces ---

    std::string q(std::string_view name) const { return db::quoteName(name, dialect_); }

    // Exception messages, ENTRY_POINT and MODULE_NAME: double quotes in dialect 1.
    std::string dialectText(std::string_view text) const {
        if (dialect_ >= 3) return db::quoteText(text);
        std::string out = "\"";
        for (char c : text) {
            out += c;
            if (c == '"') out += '"';
        }
        return out + "\"";
    }

    std::string charSetName(int id) const {
        const auto it = charSetNames_.find(id);
        return it == charSetNames_.end() ? std::to_string(id) : it->second;
    }

    std::string collationName(int charSet, int collation) const {
        const auto it = collationNames_.find({charSet, collation});
        return it == collationNames_.end() ? std::to_string(collation) : it->second;
    }

    static bool holdsCharacters(const Field& f) {
        return f.type == 14 || f.type == 37 || f.type == 40 || (f.type == 261 && f.subType == 1);
    }

    // The data type of a field: keyword with length, precision and scale, blob sub-type and segment
    // size, array bounds, and the character set where it is not the database's default.
    std::string typeText(const Field& f) const {
        catalog::codes::FieldTypeInfo info;
        info.type = f.type;
        info.subType = f.subType;
        info.length = f.length;
        info.characterLength = f.characterLength;
        info.precision = f.precision;
        info.scale = f.scale;
        std::string t = catalog::codes::FieldTypeText(info, dialect_);
        if (f.type == 261 && f.segmentLength > 0 && f.segmentLength != 80)
            t += " SEGMENT SIZE " + std::to_string(f.segmentLength);
        if (!f.bounds.empty()) {
            t += " [";
            for (size_t i = 0; i < f.bounds.size(); ++i) {
                if (i) t += ", ";
                const auto [lower, upper] = f.bounds[i];
                t += lower == 1 ? std::to_string(upper) : std::to_string(lower) + ":" + std::to_string(upper);
            }
            t += "]";
        }
        if (holdsCharacters(f) && f.charSetId >= 0 && f.charSetId != databaseCharSet_)
            t += " CHARACTER SET " + q(charSetName(f.charSetId));
        return t;
    }

    std::string collateText(const Field& f, int collationId) const {
        return " COLLATE " + q(collationName(f.charSetId < 0 ? databaseCharSet_ : f.charSetId, collationId));
    }

    // A column's definition in CREATE TABLE. A computed column gets its type and a NULL expression
    // here; its expression follows once everything it may read exists.
    std::string columnText(const Column& c) {
        std::string s = q(c.name) + " ";
        const Field* f = field(c.source);
        if (!f) return s + q(c.source);
        if (!f->computedSource.empty()) {
            s += typeText(*f) + " COMPUTED BY (NULL)";
            return s;
        }
        const bool domain = !implicitDomain(*f);
        s += domain ? q(f->name) : typeText(*f);
        if (c.identityType >= 0) {
            s += " GENERATED BY DEFAULT AS IDENTITY";
            const auto it = identityGenerators_.find(c.generator);
            if (it != identityGenerators_.end() && it->second.initial != 0)
                s += " (START WITH " + std::to_string(it->second.initial) + ")";
        }
        if (!c.defaultSource.empty()) s += " " + c.defaultSource;
        else if (!domain && !f->defaultSource.empty()) s += " " + f->defaultSource;
        if (c.notNull || (!domain && f->notNull)) {
            if (!c.notNullConstraint.empty()) s += " CONSTRAINT " + q(c.notNullConstraint);
            s += " NOT NULL";
        }
        if (domain) {
            if (c.collationId >= 0 && c.collationId != std::max(f->collationId, 0)) s += collateText(*f, c.collationId);
        } else {
            const int collation = c.collationId >= 0 ? c.collationId : f->collationId;
            if (collation > 0) s += collateText(*f, collation);
        }
        return s;
    }

    // A parameter or argument: name, then domain (or TYPE OF domain, TYPE OF COLUMN) or type, NOT
    // NULL, collation and default.
    std::string parameterText(const Parameter& p, bool withName = true) {
        std::string s = withName ? q(p.name) + " " : std::string();
        const Field* f = field(p.source);
        const bool domain = f && !implicitDomain(*f);
        if (!p.relationName.empty() && !p.fieldName.empty()) {
            s += "TYPE OF COLUMN " + q(p.relationName) + "." + q(p.fieldName);
        } else if (!f) {
            s += q(p.source);
        } else if (domain) {
            s += (p.mechanism == 1 ? "TYPE OF " : "") + q(f->name);
        } else {
            s += typeText(*f);
        }
        if (p.notNull) s += " NOT NULL";
        if (f && p.relationName.empty()) {
            if (domain) {
                if (p.collationId >= 0 && p.collationId != std::max(f->collationId, 0)) s += collateText(*f, p.collationId);
            } else {
                const int collation = p.collationId >= 0 ? p.collationId : f->collationId;
                if (collation > 0) s += collateText(*f, collation);
            }
        }
        if (!p.defaultSource.empty()) s += " " + p.defaultSource;
        return s;
    }

    std::string parameterList(const std::vector<Parameter>& list) {
        std::string s;
        for (const auto& p : list) s += (s.empty() ? "" : ", ") + parameterText(p);
        return s;
    }

    std::string procedureHeading(const std::string& verb, const Procedure& p) {
        std::string s = verb + " PROCEDURE " + q(p.name);
        if (!p.inputs.empty()) s += " (" + parameterList(p.inputs) + ")";
        if (!p.outputs.empty()) s += "\nRETURNS (" + parameterList(p.outputs) + ")";
        return s;
    }

    std::string functionHeading(const std::string& verb, const Function& f) {
        std::string s = verb + " FUNCTION " + q(f.name);
        s += " (" + parameterList(f.arguments) + ")";
        s += "\nRETURNS " + parameterText(f.result, false);
        if (f.deterministic) s += " DETERMINISTIC";
        return s;
    }

    std::string externalText(const std::string& entryPoint, const std::string& engine) const {
        return "EXTERNAL NAME " + db::quoteText(entryPoint) + " ENGINE " + q(engine);
    }

    std::string columnList(const std::vector<std::string>& names) const {
        std::string s;
        for (const auto& n : names) s += (s.empty() ? "" : ", ") + q(n);
        return s;
    }

    // " USING [DESC] INDEX name" where the constraint's index has a name of its own.
    std::string usingIndex(const Constraint& c, const Index* ix) const {
        if (!ix || generatedIndexName(ix->name)) return {};
        if (ix->name == c.name && !ix->descending) return {};
        return std::string(" USING ") + (ix->descending ? "DESC " : "") + "INDEX " + q(ix->name);
    }

    std::string constraintName(const Constraint& c) const {
        return generatedConstraintName(c.name) ? std::string() : "CONSTRAINT " + q(c.name) + " ";
    }

    // Constraints of a kind, user-named ones by name, then the generated ones in the order the server
    // numbered them (which is the order a re-created database numbers them again).
    std::vector<const Constraint*> constraintsOf(const std::string& type) const {
        std::vector<const Constraint*> list;
        for (const auto& c : constraints_)
            if (c.type == type) list.push_back(&c);
        std::sort(list.begin(), list.end(), [](const Constraint* a, const Constraint* b) {
            if (a->relation != b->relation) return a->relation < b->relation;
            const bool ga = generatedConstraintName(a->name), gb = generatedConstraintName(b->name);
            if (ga != gb) return gb;
            if (ga) return generatedNumber(a->name) < generatedNumber(b->name);
            return a->name < b->name;
        });
        return list;
    }

    std::string foreignKeyText(const Constraint& c) {
        const Index* ix = index(c.index);
        const Index* target = ix ? index(ix->foreignKey) : nullptr;
        std::string s = "ALTER TABLE " + q(c.relation) + " ADD " + constraintName(c) + "FOREIGN KEY (" +
                        (ix ? columnList(ix->segments) : std::string()) + ") REFERENCES ";
        if (target) s += q(target->relation) + " (" + columnList(target->segments) + ")";
        for (const auto& [word, rule] : {std::pair{"UPDATE", c.updateRule}, std::pair{"DELETE", c.deleteRule}})
            if (!rule.empty() && rule != "RESTRICT" && rule != "NO ACTION") s += std::string(" ON ") + word + " " + rule;
        return s + usingIndex(c, ix) + ";";
    }

    // --- the script ---

    std::string write() {
        std::string out;
        out.reserve(4096 + relations_.size() * 1024);
        out += "SET SQL DIALECT " + std::to_string(dialect_) + ";\n";
        headerLength_ = out.size();

        writeGenerators(out);
        writeExceptions(out);
        writeExternalFunctions(out);
        writeFilters(out);
        writeDomains(out);
        commit(out);
        writeTables(out);
        commit(out);
        writeGeneratorValues(out);
        writeHeaders(out);
        writeComputedColumns(out);
        writeViews(out);
        writeKeysAndIndices(out);
        writeChecks(out);
        writeBodies(out);
        writeRoles(out);
        writeGrants(out);
        writeComments(out);
        commit(out);
        return out;
    }

    // Ends the script's transaction where statements have run since the last commit: later statements
    // use what these created, which the server knows only once it is committed.
    void commit(std::string& out) const {
        constexpr std::string_view kCommit = "COMMIT;\n";
        if (out.size() == headerLength_ || std::string_view(out).ends_with(kCommit)) return;
        out += "\n";
        out += kCommit;
    }

    static void section(std::string& out, const char* title) {
        out += "\n-- ";
        out += title;
        out += "\n";
    }

    void writeGenerators(std::string& out) {
        if (generators_.empty()) return;
        section(out, "Generators");
        for (const auto& g : generators_) {
            if (g.initial == 0 && g.increment == 1) {
                out += "CREATE GENERATOR " + q(g.name) + ";\n";
                continue;
            }
            out += "CREATE SEQUENCE " + q(g.name);
            if (g.initial != 0) out += " START WITH " + std::to_string(g.initial);
            if (g.increment != 1) out += " INCREMENT BY " + std::to_string(g.increment);
            out += ";\n";
        }
    }

    // A generator starts at its initial value; a different current value is set after the commit.
    // An identity column restarts its own generator, which keeps the initial value.
    void writeGeneratorValues(std::string& out) {
        bool any = false;
        auto start = [&] {
            if (!any) section(out, "Generator values");
            any = true;
        };
        for (const auto& g : generators_) {
            if (g.value == g.initial) continue;
            start();
            out += "SET GENERATOR " + q(g.name) + " TO " + std::to_string(g.value) + ";\n";
        }
        for (const auto& rel : relations_) {
            for (const auto& c : rel.columns) {
                if (c.identityType < 0) continue;
                const auto it = identityGenerators_.find(c.generator);
                if (it == identityGenerators_.end() || it->second.value == it->second.initial) continue;
                start();
                out += "ALTER TABLE " + q(rel.name) + " ALTER " + q(c.name) + " RESTART WITH " +
                       std::to_string(it->second.value) + ";\n";
            }
        }
    }

    void writeExceptions(std::string& out) {
        if (exceptions_.empty()) return;
        section(out, "Exceptions");
        for (const auto& e : exceptions_) out += "CREATE EXCEPTION " + q(e.name) + " " + dialectText(e.message) + ";\n";
    }

    void writeExternalFunctions(std::string& out) {
        bool any = false;
        for (const auto& f : functions_) {
            if (!f.legacy) continue;
            if (!any) section(out, "External functions");
            any = true;
            out += "DECLARE EXTERNAL FUNCTION " + q(f.name);
            std::string arguments, returns;
            for (const auto& a : f.udfArguments) {
                const int mechanism = a.mechanism < 0 ? -a.mechanism : a.mechanism;
                // A blob goes to a function as a blob handle: plain BLOB, without a sub-type.
                std::string t = a.type.type == 261 ? std::string("BLOB") : typeText(a.type);
                if (a.position == f.returnArgument && f.returnArgument == 0) {
                    returns = "RETURNS " + t;
                    if (mechanism == 0) returns += " BY VALUE";
                    else if (mechanism == 2) returns += " BY DESCRIPTOR";
                    if (a.mechanism < 0) returns += " FREE_IT";
                    continue;
                }
                if (mechanism == 2) t += " BY DESCRIPTOR";
                else if (mechanism == 4) t += " BY SCALAR_ARRAY";
                else if (mechanism == 5) t += " NULL";
                arguments += (arguments.empty() ? "" : ", ") + t;
            }
            if (f.returnArgument > 0) returns = "RETURNS PARAMETER " + std::to_string(f.returnArgument);
            if (!arguments.empty()) out += "\n  " + arguments;
            out += "\n  " + returns + "\n  ENTRY_POINT " + dialectText(f.entryPoint) + " MODULE_NAME " +
                   dialectText(f.module) + ";\n";
        }
    }

    void writeFilters(std::string& out) {
        if (filters_.empty()) return;
        section(out, "Blob filters");
        for (const auto& f : filters_)
            out += "DECLARE FILTER " + q(f.name) + " INPUT_TYPE " + std::to_string(f.input) + " OUTPUT_TYPE " +
                   std::to_string(f.output) + "\n  ENTRY_POINT " + dialectText(f.entryPoint) + " MODULE_NAME " +
                   dialectText(f.module) + ";\n";
    }

    void writeDomains(std::string& out) {
        std::vector<const Field*> domains;
        for (const auto& f : fields_)
            if (!f.system && !implicitDomain(f)) domains.push_back(&f);
        if (domains.empty()) return;
        std::sort(domains.begin(), domains.end(), [](const Field* a, const Field* b) { return a->name < b->name; });
        section(out, "Domains");
        for (const Field* f : domains) {
            out += "CREATE DOMAIN " + q(f->name) + " AS " + typeText(*f);
            if (!f->defaultSource.empty()) out += " " + f->defaultSource;
            if (f->notNull) out += " NOT NULL";
            if (f->collationId > 0) out += collateText(*f, f->collationId);
            out += ";\n";
        }
    }

    void writeTables(std::string& out) {
        std::map<std::string, std::vector<const Constraint*>> keys;  // primary and unique keys per table
        for (const auto* c : constraintsOf("PRIMARY KEY")) keys[c->relation].push_back(c);
        for (const auto* c : constraintsOf("UNIQUE")) keys[c->relation].push_back(c);
        bool any = false;
        for (const auto& rel : relations_) {
            if (rel.view) continue;
            if (!any) section(out, "Tables");
            any = true;
            const bool temporary = rel.type == 4 || rel.type == 5;
            out += std::string(temporary ? "CREATE GLOBAL TEMPORARY TABLE " : "CREATE TABLE ") + q(rel.name);
            if (!rel.externalFile.empty()) out += " EXTERNAL FILE " + db::quoteText(rel.externalFile);
            out += " (";
            bool first = true;
            for (const auto& c : rel.columns) {
                out += first ? "\n  " : ",\n  ";
                first = false;
                out += columnText(c);
            }
            for (const Constraint* c : keys[rel.name]) {
                const Index* ix = index(c->index);
                out += first ? "\n  " : ",\n  ";
                first = false;
                out += constraintName(*c) + c->type + " (" + (ix ? columnList(ix->segments) : std::string()) + ")" +
                       usingIndex(*c, ix);
            }
            out += ")";
            if (temporary) out += rel.type == 4 ? " ON COMMIT PRESERVE ROWS" : " ON COMMIT DELETE ROWS";
            out += ";\n";
        }
    }

    // Procedure, stored function and package headers: what other objects call exists before they do.
    void writeHeaders(std::string& out) {
        std::vector<std::string> statements;
        for (const auto& p : procedures_) {
            std::string s = procedureHeading("CREATE", p) + "\n";
            if (!p.engine.empty()) s += externalText(p.entryPoint, p.engine);
            else s += p.outputs.empty() ? "AS\nBEGIN\n  EXIT;\nEND" : "AS\nBEGIN\n  SUSPEND;\nEND";
            statements.push_back(std::move(s));
        }
        for (const auto& f : functions_) {
            if (f.legacy) continue;
            std::string s = functionHeading("CREATE", f) + "\n";
            if (!f.engine.empty()) s += externalText(f.entryPoint, f.engine);
            else s += "AS\nBEGIN\n  RETURN NULL;\nEND";
            statements.push_back(std::move(s));
        }
        for (const auto& p : packages_) statements.push_back("CREATE PACKAGE " + q(p.name) + "\nAS\n" + p.header);
        writeTermBlock(out, "Procedure, function and package headers", statements);
        commit(out);
    }

    // Statements in a SET TERM block, with a terminator that none of them holds.
    static void writeTermBlock(std::string& out, const char* title, const std::vector<std::string>& statements) {
        if (statements.empty()) return;
        std::string term;
        for (const char* candidate : {"^", "!!", "^^", "#", "~~", "@@", "$$$"}) {
            term = candidate;
            bool clash = false;
            for (const auto& s : statements) clash = clash || s.find(term) != std::string::npos;
            if (!clash) break;
        }
        section(out, title);
        out += "SET TERM " + term + " ;\n";
        for (const auto& s : statements) {
            endStatement(out, s, term);
            out += "\n";
        }
        out += "SET TERM ; " + term + "\n";
    }

    void writeComputedColumns(std::string& out) {
        bool any = false;
        for (const auto& rel : relations_) {
            if (rel.view) continue;
            for (const auto& c : rel.columns) {
                const Field* f = field(c.source);
                if (!f || f->computedSource.empty()) continue;
                if (!any) section(out, "Computed columns");
                any = true;
                std::string expression = f->computedSource;
                if (expression.front() != '(') expression = "(" + expression + ")";
                // The type is written out, as a declared type may differ from the expression's. The server
                // takes no COLLATE with it, though: a column with a collation of its own took its type
                // (and so the collation) from the expression, and gets it from there again.
                std::string s = "ALTER TABLE " + q(rel.name) + " ALTER " + q(c.name);
                if (f->collationId <= 0) s += " TYPE " + typeText(*f);
                endStatement(out, s + " COMPUTED BY " + expression, ";");
            }
        }
        commit(out);
    }

    // Views after the views they read: by the length of the chain of views below them, then by name.
    // (The server takes a view over a view created earlier in the same transaction.)
    void writeViews(std::string& out) {
        std::map<std::string, int> level;
        std::vector<const Relation*> views;
        for (const auto& rel : relations_)
            if (rel.view) views.push_back(&rel);
        if (views.empty()) return;
        for (const Relation* v : views) level[v->name] = -1;
        // Longest chain of views below each view; a cycle (which the server does not allow) counts once.
        std::set<std::string> visiting;
        std::function<int(const std::string&)> depth = [&](const std::string& name) -> int {
            int& l = level[name];
            if (l >= 0) return l;
            if (!visiting.insert(name).second) return 0;
            int d = 0;
            const auto it = viewDependencies_.find(name);
            if (it != viewDependencies_.end())
                for (const auto& base : it->second)
                    if (base != name && level.count(base)) d = std::max(d, depth(base) + 1);
            visiting.erase(name);
            return level[name] = d;
        };
        for (const Relation* v : views) depth(v->name);
        std::stable_sort(views.begin(), views.end(),
                         [&](const Relation* a, const Relation* b) { return level[a->name] < level[b->name]; });
        section(out, "Views");
        for (const Relation* v : views) {
            std::vector<std::string> names;
            for (const auto& c : v->columns) names.push_back(c.name);
            endStatement(out, "CREATE VIEW " + q(v->name) + " (" + columnList(names) + ") AS\n" + v->viewSource, ";");
        }
        commit(out);
    }

    void writeKeysAndIndices(std::string& out) {
        const auto foreign = constraintsOf("FOREIGN KEY");
        if (!foreign.empty()) {
            section(out, "Foreign keys");
            for (const Constraint* c : foreign) out += foreignKeyText(*c) + "\n";
        }
        std::vector<const Index*> list;
        for (const auto& ix : indices_)
            if (!ix.ofConstraint) list.push_back(&ix);
        std::sort(list.begin(), list.end(), [](const Index* a, const Index* b) {
            return a->relation != b->relation ? a->relation < b->relation : a->name < b->name;
        });
        if (!list.empty()) {
            section(out, "Indices");
            for (const Index* ix : list) {
                out += "CREATE ";
                if (ix->unique) out += "UNIQUE ";
                if (ix->descending) out += "DESCENDING ";
                out += "INDEX " + q(ix->name) + " ON " + q(ix->relation);
                if (!ix->expression.empty()) {
                    std::string e = ix->expression;
                    if (e.front() != '(') e = "(" + e + ")";
                    endStatement(out, " COMPUTED BY " + e, ";");
                } else {
                    out += " (" + columnList(ix->segments) + ");\n";
                }
            }
            for (const Index* ix : list)
                if (ix->inactive) out += "ALTER INDEX " + q(ix->name) + " INACTIVE;\n";
        }
        commit(out);
    }

    static std::string asCheck(const std::string& source) {
        return beginsWithWord(source, "CHECK") ? source : "CHECK (" + source + ")";
    }

    void writeChecks(std::string& out) {
        std::vector<const Field*> domains;
        for (const auto& f : fields_)
            if (!f.system && !implicitDomain(f) && !f.validationSource.empty()) domains.push_back(&f);
        std::sort(domains.begin(), domains.end(), [](const Field* a, const Field* b) { return a->name < b->name; });
        const auto checks = constraintsOf("CHECK");
        if (domains.empty() && checks.empty()) return;
        section(out, "Checks");
        for (const Field* f : domains)
            endStatement(out, "ALTER DOMAIN " + q(f->name) + " ADD " + asCheck(f->validationSource), ";");
        for (const Constraint* c : checks) {
            std::string source;
            for (const auto& t : c->triggers) {
                const auto it = checkSources_.find(t);
                if (it != checkSources_.end() && !it->second.empty()) {
                    source = it->second;
                    break;
                }
            }
            if (source.empty()) continue;
            endStatement(out, "ALTER TABLE " + q(c->relation) + " ADD " + constraintName(*c) + asCheck(source), ";");
        }
        commit(out);
    }

    static std::string asBody(const std::string& source) {
        return beginsWithWord(source, "AS") ? source : "AS\n" + source;
    }

    std::string triggerEvent(std::int64_t type) const {
        constexpr std::int64_t kDatabase = 0x2000, kDdl = 0x4000, kAnyDdl = 0x7FFFFFFFFFFFDFFELL;
        if ((type & kDdl) != 0 && (type & kDatabase) == 0) {
            static const char* const events[] = {
                nullptr, "CREATE TABLE", "ALTER TABLE", "DROP TABLE", "CREATE PROCEDURE", "ALTER PROCEDURE",
                "DROP PROCEDURE", "CREATE FUNCTION", "ALTER FUNCTION", "DROP FUNCTION", "CREATE TRIGGER",
                "ALTER TRIGGER", "DROP TRIGGER", nullptr, nullptr, nullptr, "CREATE EXCEPTION", "ALTER EXCEPTION",
                "DROP EXCEPTION", "CREATE VIEW", "ALTER VIEW", "DROP VIEW", "CREATE DOMAIN", "ALTER DOMAIN",
                "DROP DOMAIN", "CREATE ROLE", "ALTER ROLE", "DROP ROLE", "CREATE INDEX", "ALTER INDEX", "DROP INDEX",
                "CREATE SEQUENCE", "ALTER SEQUENCE", "DROP SEQUENCE", "CREATE USER", "ALTER USER", "DROP USER",
                "CREATE COLLATION", "DROP COLLATION", "ALTER CHARACTER SET", "CREATE PACKAGE", "ALTER PACKAGE",
                "DROP PACKAGE", "CREATE PACKAGE BODY", "DROP PACKAGE BODY", "CREATE MAPPING", "ALTER MAPPING",
                "DROP MAPPING"};
            std::string s = (type & 1) ? "AFTER " : "BEFORE ";
            if ((type & ~std::int64_t{1}) == kAnyDdl) return s + "ANY DDL STATEMENT";
            std::string list;
            for (int bit = 1; bit < static_cast<int>(std::size(events)); ++bit)
                if (events[bit] && (type & (std::int64_t{1} << bit))) list += (list.empty() ? "" : " OR ") + std::string(events[bit]);
            return s + list;
        }
        if ((type & kDatabase) != 0) {
            static const char* const events[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                                 "TRANSACTION ROLLBACK"};
            const std::int64_t e = type & ~kDatabase;
            return e >= 0 && e < 5 ? std::string("ON ") + events[e] : "ON CONNECT";
        }
        // DML: the prefix (before/after) and up to three actions packed two bits each.
        static const char* const actions[] = {nullptr, "INSERT", "UPDATE", "DELETE"};
        std::string s = ((type + 1) & 1) ? "AFTER " : "BEFORE ";
        std::string list;
        for (int slot = 1; slot <= 3; ++slot) {
            const std::int64_t a = ((type + 1) >> (slot * 2 - 1)) & 3;
            if (a > 0) list += (list.empty() ? "" : " OR ") + std::string(actions[a]);
        }
        return s + list;
    }

    void writeBodies(std::string& out) {
        std::vector<std::string> statements;
        for (const auto& p : procedures_)
            if (p.engine.empty()) statements.push_back(procedureHeading("ALTER", p) + "\n" + asBody(p.source));
        for (const auto& f : functions_)
            if (!f.legacy && f.engine.empty()) statements.push_back(functionHeading("ALTER", f) + "\n" + asBody(f.source));
        for (const auto& p : packages_)
            if (!p.body.empty()) statements.push_back("CREATE PACKAGE BODY " + q(p.name) + "\nAS\n" + p.body);
        std::vector<const Trigger*> triggers;
        for (const auto& t : triggers_) triggers.push_back(&t);
        std::sort(triggers.begin(), triggers.end(), [](const Trigger* a, const Trigger* b) {
            if (a->relation.empty() != b->relation.empty()) return b->relation.empty();
            return a->relation != b->relation ? a->relation < b->relation : a->name < b->name;
        });
        for (const Trigger* t : triggers) {
            std::string s = "CREATE TRIGGER " + q(t->name);
            if (!t->relation.empty()) s += " FOR " + q(t->relation);
            s += std::string("\n") + (t->inactive ? "INACTIVE " : "ACTIVE ") + triggerEvent(t->type) + " POSITION " +
                 std::to_string(t->sequence) + "\n";
            s += t->engine.empty() ? asBody(t->source) : externalText(t->entryPoint, t->engine);
            statements.push_back(std::move(s));
        }
        writeTermBlock(out, "Procedure, function and package bodies, triggers", statements);
        commit(out);
    }

    void writeRoles(std::string& out) {
        if (roles_.empty()) return;
        section(out, "Roles");
        for (const auto& r : roles_) out += "CREATE ROLE " + q(r.name) + ";\n";
        commit(out);
    }

    std::string grantee(const Privilege& p) const {
        switch (p.userType) {
            case 1: return "VIEW " + q(p.user);
            case 2: return "TRIGGER " + q(p.user);
            case 5: return "PROCEDURE " + q(p.user);
            case 13: return "ROLE " + q(p.user);
            case 15: return "FUNCTION " + q(p.user);
            case 18: return "PACKAGE " + q(p.user);
            default: return p.user == "PUBLIC" ? std::string("PUBLIC") : "USER " + q(p.user);
        }
    }

    // The object part of a GRANT ("ON T", "ON PROCEDURE P", ...), or empty for an object that the
    // script does not create (system objects).
    std::string grantObject(const Privilege& p) {
        auto has = [](const auto& list, const std::string& name) {
            return std::any_of(list.begin(), list.end(), [&](const auto& x) { return x.name == name; });
        };
        switch (p.objectType) {
            case 0: return relation(p.object) ? "ON " + q(p.object) : std::string();
            case 5: return procedureIndex_.count(p.object) ? "ON PROCEDURE " + q(p.object) : std::string();
            case 15: return functionIndex_.count(p.object) ? "ON FUNCTION " + q(p.object) : std::string();
            case 18: return has(packages_, p.object) ? "ON PACKAGE " + q(p.object) : std::string();
            case 14: return has(generators_, p.object) ? "ON SEQUENCE " + q(p.object) : std::string();
            case 7: return has(exceptions_, p.object) ? "ON EXCEPTION " + q(p.object) : std::string();
            default: return {};
        }
    }

    // CREATE, ALTER ANY and DROP ANY on a kind of object ("SQL$TABLES"): the kind's keyword.
    static std::string metadataKind(const std::string& object) {
        static const std::pair<const char*, const char*> kinds[] = {
            {"SQL$TABLES", "TABLE"},       {"SQL$VIEWS", "VIEW"},           {"SQL$PROCEDURES", "PROCEDURE"},
            {"SQL$FUNCTIONS", "FUNCTION"}, {"SQL$PACKAGES", "PACKAGE"},     {"SQL$GENERATORS", "SEQUENCE"},
            {"SQL$DOMAINS", "DOMAIN"},     {"SQL$EXCEPTIONS", "EXCEPTION"}, {"SQL$ROLES", "ROLE"},
            {"SQL$CHARSETS", "CHARACTER SET"}, {"SQL$COLLATIONS", "COLLATION"}, {"SQL$FILTERS", "FILTER"}};
        for (const auto& [name, keyword] : kinds)
            if (object == name) return keyword;
        return {};
    }

    void writeGrants(std::string& out) {
        // One statement per object, grantee and grant option: table-wide privileges, then column lists.
        struct Key {
            int objectType;
            std::string object;
            int userType;
            std::string user;
            int option;
            bool operator<(const Key& o) const {
                return std::tie(object, objectType, userType, user, option) <
                       std::tie(o.object, o.objectType, o.userType, o.user, o.option);
            }
        };
        struct Group {
            std::set<std::string> whole;                               // privilege letters
            std::map<std::string, std::vector<std::string>> columns;  // letter -> columns
        };
        std::map<Key, Group> grants;
        std::vector<std::string> memberships, metadata;
        for (const auto& p : privileges_) {
            if (p.privilege == "M") {
                const bool known = std::any_of(roles_.begin(), roles_.end(), [&](const Role& r) { return r.name == p.object; });
                if (!known) continue;
                memberships.push_back("GRANT " + q(p.object) + " TO " + grantee(p) +
                                      (p.grantOption != 0 ? " WITH ADMIN OPTION" : "") + ";");
                continue;
            }
            if (p.privilege == "C" || p.privilege == "L" || p.privilege == "O") {
                const std::string kind = metadataKind(p.object);
                if (kind.empty()) continue;
                const char* verb = p.privilege == "C" ? "CREATE " : p.privilege == "L" ? "ALTER ANY " : "DROP ANY ";
                metadata.push_back("GRANT " + std::string(verb) + kind + " TO " + grantee(p) +
                                   (p.grantOption != 0 ? " WITH GRANT OPTION" : "") + ";");
                continue;
            }
            if (grantObject(p).empty()) continue;
            Group& g = grants[{p.objectType, p.object, p.userType, p.user, p.grantOption != 0 ? 1 : 0}];
            if (p.field.empty()) g.whole.insert(p.privilege);
            else g.columns[p.privilege].push_back(p.field);
        }
        if (grants.empty() && memberships.empty() && metadata.empty()) return;
        section(out, "Grants");
        static const std::pair<const char*, const char*> order[] = {
            {"S", "SELECT"}, {"I", "INSERT"}, {"U", "UPDATE"}, {"D", "DELETE"}, {"R", "REFERENCES"},
            {"X", "EXECUTE"}, {"G", "USAGE"}};
        for (auto& [key, g] : grants) {
            std::vector<std::string> parts;
            const bool all = key.objectType == 0 && g.whole.size() == 5 && g.whole.count("S") && g.whole.count("I") &&
                             g.whole.count("U") && g.whole.count("D") && g.whole.count("R");
            if (all) parts.push_back("ALL");
            for (const auto& [letter, word] : order) {
                if (!all && g.whole.count(letter)) parts.push_back(word);
                auto it = g.columns.find(letter);
                if (it == g.columns.end()) continue;
                std::sort(it->second.begin(), it->second.end());
                parts.push_back(std::string(word) + " (" + columnList(it->second) + ")");
            }
            if (parts.empty()) continue;
            std::string s = "GRANT ";
            for (size_t i = 0; i < parts.size(); ++i) s += (i ? ", " : "") + parts[i];
            Privilege sample;
            sample.object = key.object;
            sample.objectType = key.objectType;
            sample.user = key.user;
            sample.userType = key.userType;
            s += " " + grantObject(sample) + " TO " + grantee(sample);
            if (key.option) s += " WITH GRANT OPTION";
            out += s + ";\n";
        }
        std::sort(memberships.begin(), memberships.end());
        std::sort(metadata.begin(), metadata.end());
        for (const auto& s : memberships) out += s + "\n";
        for (const auto& s : metadata) out += s + "\n";
    }

    void comment(std::string& out, const std::string& target, const std::string& text) {
        if (text.empty()) return;
        out += "COMMENT ON " + target + " IS " + db::quoteText(text) + ";\n";
    }

    void writeComments(std::string& out) {
        std::string c;
        comment(c, "DATABASE", databaseDescription_);
        for (const auto& g : generators_) comment(c, "SEQUENCE " + q(g.name), g.description);
        for (const auto& e : exceptions_) comment(c, "EXCEPTION " + q(e.name), e.description);
        for (const auto& f : functions_)
            comment(c, (f.legacy ? "EXTERNAL FUNCTION " : "FUNCTION ") + q(f.name), f.description);
        std::vector<const Field*> domains;
        for (const auto& f : fields_)
            if (!f.system && !implicitDomain(f) && !f.description.empty()) domains.push_back(&f);
        std::sort(domains.begin(), domains.end(), [](const Field* a, const Field* b) { return a->name < b->name; });
        for (const Field* f : domains) comment(c, "DOMAIN " + q(f->name), f->description);
        for (const auto& rel : relations_) {
            comment(c, (rel.view ? "VIEW " : "TABLE ") + q(rel.name), rel.description);
            for (const auto& col : rel.columns) comment(c, "COLUMN " + q(rel.name) + "." + q(col.name), col.description);
        }
        std::vector<const Index*> indices;
        for (const auto& ix : indices_)
            if (!generatedIndexName(ix.name) && !ix.description.empty()) indices.push_back(&ix);
        std::sort(indices.begin(), indices.end(), [](const Index* a, const Index* b) { return a->name < b->name; });
        for (const Index* ix : indices) comment(c, "INDEX " + q(ix->name), ix->description);
        for (const auto& p : procedures_) {
            comment(c, "PROCEDURE " + q(p.name), p.description);
            for (const auto* list : {&p.inputs, &p.outputs})
                for (const auto& a : *list) comment(c, "PARAMETER " + q(p.name) + "." + q(a.name), a.description);
        }
        std::vector<const Trigger*> triggers;
        for (const auto& t : triggers_)
            if (!t.description.empty()) triggers.push_back(&t);
        std::sort(triggers.begin(), triggers.end(), [](const Trigger* a, const Trigger* b) { return a->name < b->name; });
        for (const Trigger* t : triggers) comment(c, "TRIGGER " + q(t->name), t->description);
        for (const auto& p : packages_) comment(c, "PACKAGE " + q(p.name), p.description);
        for (const auto& f : filters_) comment(c, "FILTER " + q(f.name), f.description);
        for (const auto& r : roles_) comment(c, "ROLE " + q(r.name), r.description);
        if (c.empty()) return;
        section(out, "Descriptions");
        out += c;
    }

    db::Connection& connection_;
    const int dialect_;
    size_t headerLength_ = 0;
    int databaseCharSet_ = 0;
    std::string databaseDescription_;
    std::map<int, std::string> charSetNames_;
    std::map<std::pair<int, int>, std::string> collationNames_;

    std::vector<Field> fields_;
    std::unordered_map<std::string, size_t> fieldIndex_;
    std::vector<Relation> relations_;
    std::unordered_map<std::string, size_t> relationIndex_;
    std::vector<Constraint> constraints_;
    std::unordered_map<std::string, size_t> constraintIndex_;
    std::vector<Index> indices_;
    std::unordered_map<std::string, size_t> indexIndex_;
    std::unordered_map<std::string, std::string> checkSources_;  // check trigger -> its CHECK (...) text
    std::vector<Trigger> triggers_;
    std::vector<Procedure> procedures_;
    std::unordered_map<std::string, size_t> procedureIndex_;
    std::vector<Function> functions_;
    std::unordered_map<std::string, size_t> functionIndex_;
    std::vector<Package> packages_;
    std::vector<Generator> generators_;
    std::unordered_map<std::string, Generator> identityGenerators_;  // by name
    std::vector<Exception> exceptions_;
    std::vector<BlobFilter> filters_;
    std::vector<Role> roles_;
    std::vector<Privilege> privileges_;
    std::unordered_map<std::string, std::set<std::string>> viewDependencies_;
};

}  // namespace

std::string ExtractDdl(db::Connection& connection) {
    connection.connect();
    return Extractor(connection).run();
}

}  // namespace reverse
