/*
 * Turns a CatalogSnapshot into one metadata script. DdlWriter keeps a reference to the snapshot
 * and builds name-to-position lookups in its constructor; write() then appends sections in a fixed
 * order and commits between phases, so later statements can use what earlier ones created. Objects
 * that can refer to one another are written in two passes: computed columns get COMPUTED BY
 * (NULL), and PSQL procedures and functions get stub bodies; the real expressions and bodies come
 * later, after views, keys and checks exist. Statements that hold bodies go into SET TERM blocks,
 * whose terminator is chosen so that no statement contains it.
 */
#include "reverse/ddl_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalog/code_tables.h"
#include "db/sql_names.h"

namespace reverse {

namespace {

namespace codes = catalog::codes;
using Field = CatalogSnapshot::Field;
using Column = CatalogSnapshot::Column;
using Relation = CatalogSnapshot::Relation;
using Index = CatalogSnapshot::Index;
using Constraint = CatalogSnapshot::Constraint;
using Trigger = CatalogSnapshot::Trigger;
using Parameter = CatalogSnapshot::Parameter;
using Procedure = CatalogSnapshot::Procedure;
using Function = CatalogSnapshot::Function;
using Privilege = CatalogSnapshot::Privilege;
using Role = CatalogSnapshot::Role;

// RDB$PARAMETER_MECHANISM of a parameter declared TYPE OF a domain.
constexpr int kTypeOf = 1;
// RDB$CHARACTER_SET_ID of NONE.
constexpr int kCharSetNone = 0;

// Where the text's first word starts: after blanks, /* */ comments and -- line comments, as the
// server reads it (a stored CHECK or body source keeps the comments written before it).
size_t firstWordAt(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t close = text.find("*/", i + 2);
            i = close == std::string_view::npos ? text.size() : close + 2;
        } else if (text.compare(i, 2, "--") == 0) {
            // A line comment ends after its newline; without one, the rest of the text is comment.
            const size_t eol = text.find('\n', i);
            i = eol == std::string_view::npos ? text.size() : eol + 1;
        } else {
            break;
        }
    }
    return i;
}

// Does the text (after leading white space and comments) begin with the keyword, ignoring case?
bool beginsWithWord(std::string_view text, std::string_view word) {
    const size_t i = firstWordAt(text);
    // i is at most text.size(), so the subtraction cannot underflow; a keyword longer than what
    // remains cannot match.
    if (text.size() - i < word.size()) return false;
    // Only the text is upper-cased, so callers must pass the keyword in upper case ("CHECK",
    // "AS").
    for (size_t k = 0; k < word.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(text[i + k])) != word[k]) return false;
    // The keyword must end at a word boundary: "AS" matches "AS BEGIN" but not "ASSERT" or "AS$X".
    const size_t after = i + word.size();
    return after == text.size() || !(std::isalnum(static_cast<unsigned char>(text[after])) || text[after] == '_' ||
                                     text[after] == '$');
}

// Text that ends a statement: the terminator follows on the same line unless the last line holds a
// "--" comment, which would swallow it, or the text ends in the terminator's first character, which
// would make a terminator one character early ("...^" and "^^").
void endStatement(std::string& out, const std::string& text, const std::string& terminator) {
    out += text;
    // Without a newline, the whole text is the last line. For "x -- note" and ";", the ";" goes on
    // a line of its own. For text ending in "^" with terminator "^^", the terminator also goes on
    // its own line.
    const size_t lastLine = text.rfind('\n');
    if (text.find("--", lastLine == std::string::npos ? 0 : lastLine) != std::string::npos ||
        (!text.empty() && text.back() == terminator.front()))
        out += '\n';
    out += terminator;
    out += '\n';
}

class DdlWriter {
public:
    // The lookups are built once here. The writer refers to the snapshot, which must outlive it
    // and stay unchanged while write() runs.
    explicit DdlWriter(const CatalogSnapshot& s) : s_(s) {
        fieldAt_ = positions(s_.fields);
        relationAt_ = positions(s_.relations);
        indexAt_ = positions(s_.indices);
        procedureAt_ = positions(s_.procedures);
        functionAt_ = positions(s_.functions);
        for (const auto& c : s_.constraints) {
            // Indices named by a constraint are created by that constraint, so writeKeysAndIndices
            // skips them.
            if (!c.index.empty()) constraintIndices_.insert(c.index);
            // A user-named NOT NULL constraint keeps its name with its column.
            if (c.type == "NOT NULL" && !codes::IsServerConstraintName(c.name) && !c.triggers.empty())
                notNullConstraints_.emplace(std::pair{c.relation, c.triggers.front()}, c.name);
        }
    }

    // --- text pieces ---

    std::string q(std::string_view name) const { return db::quoteName(name, s_.dialect); }

    // Exception messages, ENTRY_POINT and MODULE_NAME: double quotes in dialect 1.
    std::string dialectText(std::string_view text) const {
        // Dialect 1 and 2 use double-quoted text, with each inner double quote doubled: a"b is
        // written as "a""b".
        if (s_.dialect >= 3) return db::quoteText(text);
        std::string out = "\"";
        for (char c : text) {
            out += c;
            if (c == '"') out += '"';
        }
        return out + "\"";
    }

    std::string charSetName(int id) const {
        const auto it = s_.charSetNames.find(id);
        // An id with no known name is written as its number.
        return it == s_.charSetNames.end() ? std::to_string(id) : it->second;
    }

    std::string collationName(int charSet, int collation) const {
        const auto it = s_.collationNames.find({charSet, collation});
        return it == s_.collationNames.end() ? std::to_string(collation) : it->second;
    }

    // The data type of a field: keyword with length, precision and scale, blob sub-type and segment
    // size, array bounds, and its character set. The script re-creates the same types in an empty
    // database whatever its default character set, so it names every character set but NONE; NONE
    // too where the source's default is another (a NONE column of a WIN1251 database stays NONE in
    // a WIN1251 database).
    std::string typeText(const codes::FieldTypeInfo& f) const {
        // The choice follows the source's default set. A WIN1251 source passes -2, so a NONE
        // column gets its CHARACTER SET NONE written. A NONE source passes 0.
        constexpr int kNoCharSet = -2;  // no field has it: every set is named
        codes::TypeTextOptions options;
        options.dialect = s_.dialect;
        options.databaseCharSet = s_.databaseCharSet == kCharSetNone ? kCharSetNone : kNoCharSet;
        // Character set names go through q, so they are quoted as the dialect needs.
        options.characterSetName = [this](int id) { return q(charSetName(id)); };
        return codes::FieldTypeText(f, options);
    }

    std::string collateText(const Field& f, int collationId) const {
        // A field without a character set of its own (negative id) looks its collation up under
        // the database's default set.
        return " COLLATE " + q(collationName(f.type.charSetId < 0 ? s_.databaseCharSet : f.type.charSetId, collationId));
    }

    // A column's definition in CREATE TABLE. A computed column gets its type and a NULL expression
    // here; its expression follows once everything it may read exists.
    std::string columnText(const std::string& relation, const Column& c) const {
        std::string s = q(c.name) + " ";
        // A column whose source is not among the fields is written as if that source were a
        // domain.
        const Field* f = field(c.source);
        if (!f) return s + q(c.source);
        // A computed column returns here, so no identity, default, NOT NULL or collation is
        // written for it.
        if (!f->computedSource.empty()) {
            s += typeText(f->type) + " COMPUTED BY (NULL)";
            return s;
        }
        // A server-named source (RDB$n) means the column was declared with a type of its own. Its
        // type, default, NOT NULL and collation then live on that field and are written out here.
        const bool domain = !codes::IsServerDomainName(f->name);
        s += domain ? q(f->name) : typeText(f->type);
        // Only a nonzero initial value gets a START WITH clause. A current value that differs from
        // it is set later by a RESTART in writeGeneratorValues.
        if (c.identityType >= 0) {
            s += " GENERATED BY DEFAULT AS IDENTITY";
            const auto it = s_.identityGenerators.find(c.generator);
            if (it != s_.identityGenerators.end() && it->second.initial != 0)
                s += " (START WITH " + std::to_string(it->second.initial) + ")";
        }
        // The column's own default wins. A user domain's default is not repeated, because it comes
        // with the domain.
        if (!c.defaultSource.empty()) s += " " + c.defaultSource;
        else if (!domain && !f->defaultSource.empty()) s += " " + f->defaultSource;
        // A column over a NOT NULL domain is written without a NOT NULL of its own, which would say
        // nothing more (the server sets the column's flag itself for a primary key declared with
        // the table); a user-named NOT NULL constraint keeps its name all the same.
        const auto named = notNullConstraints_.find({relation, c.name});
        const bool hasName = named != notNullConstraints_.end();
        // Example: a column flagged NOT NULL over a NOT NULL domain, with a server-named
        // constraint, gets nothing. For a column over a server domain, a flag on either the column
        // or the field is enough.
        if (domain ? c.notNull && (!f->notNull || hasName) : c.notNull || f->notNull) {
            if (hasName) s += " CONSTRAINT " + q(named->second);
            s += " NOT NULL";
        }
        if (domain) {
            // The domain's collation counts as 0 when it is -1. So a column collation of 0 over a
            // domain without one is not written.
            if (c.collationId >= 0 && c.collationId != std::max(f->collationId, 0)) s += collateText(*f, c.collationId);
        } else {
            // A column over a server domain uses the field's collation when it has none of its
            // own. A value of 0 is never written.
            const int collation = c.collationId >= 0 ? c.collationId : f->collationId;
            if (collation > 0) s += collateText(*f, collation);
        }
        return s;
    }

    // A parameter or argument: name, then domain (or TYPE OF domain, TYPE OF COLUMN) or type, NOT
    // NULL, collation and default.
    std::string parameterText(const Parameter& p, bool withName = true) {
        // withName is false only for a stored function's result, which has no name in RETURNS.
        std::string s = withName ? q(p.name) + " " : std::string();
        const Field* f = field(p.source);
        const bool domain = f && !codes::IsServerDomainName(f->name);
        // TYPE OF COLUMN needs both the relation and the field name, and it takes precedence over
        // any domain.
        if (!p.relationName.empty() && !p.fieldName.empty()) {
            s += "TYPE OF COLUMN " + q(p.relationName) + "." + q(p.fieldName);
        } else if (!f) {
            s += q(p.source);
        } else if (domain) {
            // Only the TYPE OF mechanism adds the keyword; any other value names the domain
            // plainly.
            s += (p.mechanism == kTypeOf ? "TYPE OF " : "") + q(f->name);
        } else {
            s += typeText(f->type);
        }
        // Unlike columnText, NOT NULL is written whenever the parameter has the flag, whatever its
        // domain says.
        if (p.notNull) s += " NOT NULL";
        // A TYPE OF COLUMN parameter gets no COLLATE clause. Otherwise the collation rules match
        // columnText.
        if (f && p.relationName.empty()) {
            if (domain) {
                if (p.collationId >= 0 && p.collationId != std::max(f->collationId, 0)) s += collateText(*f, p.collationId);
            } else {
                const int collation = p.collationId >= 0 ? p.collationId : f->collationId;
                if (collation > 0) s += collateText(*f, collation);
            }
        }
        // The default is appended verbatim, after NOT NULL and collation.
        if (!p.defaultSource.empty()) s += " " + p.defaultSource;
        return s;
    }

    std::string parameterList(const std::vector<Parameter>& list) {
        std::string s;
        // Comma-separated; an empty list gives an empty string.
        for (const auto& p : list) s += (s.empty() ? "" : ", ") + parameterText(p);
        return s;
    }

    std::string procedureHeading(const std::string& verb, const Procedure& p) {
        std::string s = verb + " PROCEDURE " + q(p.name);
        // A procedure without inputs gets no parentheses, and one without outputs gets no RETURNS
        // line.
        if (!p.inputs.empty()) s += " (" + parameterList(p.inputs) + ")";
        if (!p.outputs.empty()) s += "\nRETURNS (" + parameterList(p.outputs) + ")";
        return s;
    }

    std::string functionHeading(const std::string& verb, const Function& f) {
        std::string s = verb + " FUNCTION " + q(f.name);
        // A function always gets parentheses, "()" when it has no arguments.
        s += " (" + parameterList(f.arguments) + ")";
        s += "\nRETURNS " + parameterText(f.result, false);
        if (f.deterministic) s += " DETERMINISTIC";
        return s;
    }

    std::string externalText(const std::string& entryPoint, const std::string& engine) const {
        // The entry point is always quoted as text, whatever the dialect; the engine is quoted as
        // a name.
        return "EXTERNAL NAME " + db::quoteText(entryPoint) + " ENGINE " + q(engine);
    }

    std::string columnList(const std::vector<std::string>& names) const {
        std::string s;
        for (const auto& n : names) s += (s.empty() ? "" : ", ") + q(n);
        return s;
    }

    // " USING [DESC] INDEX name" where the constraint's index has a name of its own.
    std::string usingIndex(const Constraint& c, const Index* ix) const {
        // No clause is written without an index or for a server-named one.
        if (!ix || codes::IsServerIndexName(ix->name)) return {};
        // An ascending index that shares the constraint's name also gets no clause.
        if (ix->name == c.name && !ix->descending) return {};
        return std::string(" USING ") + (ix->descending ? "DESC " : "") + "INDEX " + q(ix->name);
    }

    std::string constraintName(const Constraint& c) const {
        // A server-named constraint (INTEG_n) gets no CONSTRAINT clause, so the new database
        // numbers it afresh. The trailing space lets callers append the constraint's type
        // directly.
        return codes::IsServerConstraintName(c.name) ? std::string() : "CONSTRAINT " + q(c.name) + " ";
    }

    // Constraints of a kind, user-named ones by name, then the generated ones in the order the server
    // numbered them (which is the order a re-created database numbers them again).
    std::vector<const Constraint*> constraintsOf(const std::string& type) const {
        std::vector<const Constraint*> list;
        for (const auto& c : s_.constraints)
            if (c.type == type) list.push_back(&c);
        // Order is by relation, then user-named constraints before generated ones (a comes first
        // when only b is generated).
        std::sort(list.begin(), list.end(), [](const Constraint* a, const Constraint* b) {
            if (a->relation != b->relation) return a->relation < b->relation;
            const bool ga = codes::IsServerConstraintName(a->name), gb = codes::IsServerConstraintName(b->name);
            if (ga != gb) return gb;
            // Generated names compare by their number, so INTEG_9 comes before INTEG_10, which a
            // string comparison would reverse.
            if (ga) return codes::ServerNameNumber(a->name) < codes::ServerNameNumber(b->name);
            return a->name < b->name;
        });
        return list;
    }

    std::string foreignKeyText(const Constraint& c) {
        const Index* ix = index(c.index);
        // The referenced table and columns come from the index that the foreign key's own index
        // points to.
        const Index* target = ix ? index(ix->foreignKey) : nullptr;
        std::string s = "ALTER TABLE " + q(c.relation) + " ADD " + constraintName(c) + "FOREIGN KEY (" +
                        (ix ? columnList(ix->segments) : std::string()) + ") REFERENCES ";
        if (target) s += q(target->relation) + " (" + columnList(target->segments) + ")";
        // Each rule is turned into a code, and only codes above NO ACTION are written, so NO
        // ACTION and RESTRICT add nothing.
        for (const auto& [word, rule] : {std::pair{"UPDATE", c.updateRule}, std::pair{"DELETE", c.deleteRule}})
            if (const int code = codes::ReferentialRuleCode(rule); code > codes::rule::NoAction)
                s += std::string(" ON ") + word + " " + codes::ReferentialRuleText(code);
        // USING INDEX follows the ON UPDATE and ON DELETE clauses, then the statement ends with
        // ";".
        return s + usingIndex(c, ix) + ";";
    }

    // --- the script ---

    std::string write() {
        std::string out;
        // Only a capacity hint; the script grows beyond it as needed.
        out.reserve(4096 + s_.relations.size() * 1024);
        out += "SET SQL DIALECT " + std::to_string(s_.dialect) + ";\n";
        // The source's dialect and default character set go into a comment only; the script does
        // not create the database.
        out += "-- Source: dialect " + std::to_string(s_.dialect) + ", default character set " +
               charSetName(s_.databaseCharSet) + "\n";
        // commit() compares against this length, so no COMMIT is written straight after the
        // header.
        headerLength_ = out.size();

        // Generators, exceptions, external functions, filters and domains depend on nothing else.
        // They are committed before tables, whose columns name the domains.
        writeGenerators(out);
        writeExceptions(out);
        writeExternalFunctions(out);
        writeFilters(out);
        writeDomains(out);
        commit(out);
        writeTables(out);
        commit(out);
        // After the tables commit, generator values can be set, including identity restarts, which
        // need the tables.
        writeGeneratorValues(out);
        // Headers come before computed columns and views, whose expressions may call procedures,
        // functions or packages.
        writeHeaders(out);
        writeComputedColumns(out);
        writeViews(out);
        // Keys, indices and checks come after views. Bodies come after everything they may read.
        // Roles then precede the grants that name them.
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
        // Nothing is written when nothing has run since the header or since the last COMMIT. So
        // back-to-back calls, as after writeHeaders, give a single COMMIT.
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
        if (s_.generators.empty()) return;
        section(out, "Generators");
        for (const auto& g : s_.generators) {
            // Defaults give a plain CREATE GENERATOR. Otherwise only the differing clauses are
            // written: initial 100 with increment 1 becomes "CREATE SEQUENCE g START WITH 100;".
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
        // The section title is written once, before the first statement of either loop, and not at
        // all when both loops write nothing.
        auto start = [&] {
            if (!any) section(out, "Generator values");
            any = true;
        };
        for (const auto& g : s_.generators) {
            // Example: initial 0 and value 42 give "SET GENERATOR g TO 42;"; equal values give
            // nothing.
            if (g.value == g.initial) continue;
            start();
            out += "SET GENERATOR " + q(g.name) + " TO " + std::to_string(g.value) + ";\n";
        }
        for (const auto& rel : s_.relations) {
            for (const auto& c : rel.columns) {
                if (c.identityType < 0) continue;
                const auto it = s_.identityGenerators.find(c.generator);
                // Nothing is written for an identity column whose generator is not in the map or
                // whose value still equals its initial value.
                if (it == s_.identityGenerators.end() || it->second.value == it->second.initial) continue;
                start();
                out += "ALTER TABLE " + q(rel.name) + " ALTER " + q(c.name) + " RESTART WITH " +
                       std::to_string(it->second.value) + ";\n";
            }
        }
    }

    void writeExceptions(std::string& out) {
        if (s_.exceptions.empty()) return;
        section(out, "Exceptions");
        // Messages use dialectText, so dialect 1 gets double quotes.
        for (const auto& e : s_.exceptions) out += "CREATE EXCEPTION " + q(e.name) + " " + dialectText(e.message) + ";\n";
    }

    void writeExternalFunctions(std::string& out) {
        bool any = false;
        for (const auto& f : s_.functions) {
            if (!f.legacy) continue;
            if (!any) section(out, "External functions");
            any = true;
            out += "DECLARE EXTERNAL FUNCTION " + q(f.name);
            std::string arguments, returns;
            for (const auto& a : f.udfArguments) {
                // A blob goes to a function as a blob handle: plain BLOB, without a sub-type.
                std::string t = a.type.type == codes::type::Blob ? std::string("BLOB") : typeText(a.type);
                // The passing keyword (by value, descriptor, ...) comes from the mechanism code
                // and may be empty.
                const std::string passing = codes::PassingKeyword(a.mechanism);
                // Both conditions together mean a return argument of 0. Then the argument at
                // position 0 becomes the RETURNS clause and is not listed among the arguments.
                if (a.position == f.returnArgument && f.returnArgument == 0) {
                    returns = "RETURNS " + t + (passing.empty() ? "" : " " + passing);
                    // A negative mechanism on the returned argument adds FREE_IT.
                    if (a.mechanism < 0) returns += " FREE_IT";
                    continue;
                }
                if (!passing.empty()) t += " " + passing;
                arguments += (arguments.empty() ? "" : ", ") + t;
            }
            // A positive return argument means the function returns through that listed argument.
            // This replaces any RETURNS text built in the loop.
            if (f.returnArgument > 0) returns = "RETURNS PARAMETER " + std::to_string(f.returnArgument);
            // Without arguments, the argument line is left out and RETURNS follows the name.
            if (!arguments.empty()) out += "\n  " + arguments;
            out += "\n  " + returns + "\n  ENTRY_POINT " + dialectText(f.entryPoint) + " MODULE_NAME " +
                   dialectText(f.module) + ";\n";
        }
    }

    void writeFilters(std::string& out) {
        if (s_.filters.empty()) return;
        section(out, "Blob filters");
        for (const auto& f : s_.filters)
            out += "DECLARE FILTER " + q(f.name) + " INPUT_TYPE " + std::to_string(f.input) + " OUTPUT_TYPE " +
                   std::to_string(f.output) + "\n  ENTRY_POINT " + dialectText(f.entryPoint) + " MODULE_NAME " +
                   dialectText(f.module) + ";\n";
    }

    void writeDomains(std::string& out) {
        std::vector<const Field*> domains;
        for (const auto& f : s_.fields)
            if (!f.system && !codes::IsServerDomainName(f.name)) domains.push_back(&f);
        if (domains.empty()) return;
        // Fields are not sorted in the snapshot, so the domains are sorted here.
        std::sort(domains.begin(), domains.end(), [](const Field* a, const Field* b) { return a->name < b->name; });
        section(out, "Domains");
        for (const Field* f : domains) {
            out += "CREATE DOMAIN " + q(f->name) + " AS " + typeText(f->type);
            // The order is type, default, NOT NULL, collation. A domain's CHECK is added later in
            // writeChecks, once everything it may read exists.
            if (!f->defaultSource.empty()) out += " " + f->defaultSource;
            if (f->notNull) out += " NOT NULL";
            // Collation 0 (the set's default) and -1 (none) are not written.
            if (f->collationId > 0) out += collateText(*f, f->collationId);
            out += ";\n";
        }
    }

    void writeTables(std::string& out) {
        std::map<std::string, std::vector<const Constraint*>> keys;  // primary and unique keys per table
        // Each table's primary key comes first, then its unique keys, in constraintsOf's order. A
        // table without keys gets an empty entry when it is looked up below.
        for (const auto* c : constraintsOf("PRIMARY KEY")) keys[c->relation].push_back(c);
        for (const auto* c : constraintsOf("UNIQUE")) keys[c->relation].push_back(c);
        bool any = false;
        for (const auto& rel : s_.relations) {
            // Views are written in writeViews, after computed columns.
            if (rel.view) continue;
            if (!any) section(out, "Tables");
            any = true;
            const bool temporary = rel.type == codes::relation::TemporaryPreserveRows || rel.type == codes::relation::TemporaryDeleteRows;
            out += std::string(temporary ? "CREATE GLOBAL TEMPORARY TABLE " : "CREATE TABLE ") + q(rel.name);
            // The external file name is always quoted as text.
            if (!rel.externalFile.empty()) out += " EXTERNAL FILE " + db::quoteText(rel.externalFile);
            out += " (";
            bool first = true;
            for (const auto& c : rel.columns) {
                out += first ? "\n  " : ",\n  ";
                first = false;
                out += columnText(rel.name, c);
            }
            // Primary and unique keys are written inside CREATE TABLE. Foreign keys come later,
            // once every table and its keys exist.
            for (const Constraint* c : keys[rel.name]) {
                const Index* ix = index(c->index);
                out += first ? "\n  " : ",\n  ";
                first = false;
                out += constraintName(*c) + c->type + " (" + (ix ? columnList(ix->segments) : std::string()) + ")" +
                       usingIndex(*c, ix);
            }
            out += ")";
            // The ON COMMIT clause follows the closing parenthesis.
            if (temporary) out += rel.type == codes::relation::TemporaryPreserveRows ? " ON COMMIT PRESERVE ROWS" : " ON COMMIT DELETE ROWS";
            out += ";\n";
        }
    }

    // Procedure, stored function and package headers: what other objects call exists before they do.
    void writeHeaders(std::string& out) {
        std::vector<std::string> statements;
        for (const auto& p : s_.procedures) {
            std::string s = procedureHeading("CREATE", p) + "\n";
            // An external procedure is written whole here and is skipped in writeBodies. A PSQL
            // one gets a stub that writeBodies replaces with ALTER.
            if (!p.engine.empty()) s += externalText(p.entryPoint, p.engine);
            else s += p.outputs.empty() ? "AS\nBEGIN\n  EXIT;\nEND" : "AS\nBEGIN\n  SUSPEND;\nEND";
            statements.push_back(std::move(s));
        }
        for (const auto& f : s_.functions) {
            if (f.legacy) continue;
            std::string s = functionHeading("CREATE", f) + "\n";
            if (!f.engine.empty()) s += externalText(f.entryPoint, f.engine);
            else s += "AS\nBEGIN\n  RETURN NULL;\nEND";
            statements.push_back(std::move(s));
        }
        // A package header is created in full here; its body follows in writeBodies.
        for (const auto& p : s_.packages) statements.push_back("CREATE PACKAGE " + q(p.name) + "\nAS\n" + p.header);
        writeTermBlock(out, "Procedure, function and package headers", statements);
        commit(out);
    }

    // A terminator for a SET TERM block that none of its statements holds: the first candidate that
    // fits, else the last one lengthened until it does.
    static std::string terminatorFor(const std::vector<std::string>& statements) {
        // A terminator fits when no statement contains it anywhere as a substring.
        auto fits = [&](const std::string& term) {
            return std::none_of(statements.begin(), statements.end(),
                                [&](const std::string& s) { return s.find(term) != std::string::npos; });
        };
        // Candidates are tried in this order. When all of them occur, "$$$" gains a '$' until it
        // fits, which always ends, since a terminator longer than every statement cannot occur in
        // any.
        for (const char* candidate : {"^", "!!", "^^", "#", "~~", "@@"})
            if (fits(candidate)) return candidate;
        std::string term = "$$$";
        while (!fits(term)) term += '$';
        return term;
    }

    // Statements in a SET TERM block, with a terminator that none of them holds.
    static void writeTermBlock(std::string& out, const char* title, const std::vector<std::string>& statements) {
        if (statements.empty()) return;
        const std::string term = terminatorFor(statements);
        section(out, title);
        // The block switches to the chosen terminator and switches back to ";" at its end.
        out += "SET TERM " + term + " ;\n";
        for (const auto& s : statements) {
            // Each statement ends with the terminator, followed by a blank line.
            endStatement(out, s, term);
            out += "\n";
        }
        out += "SET TERM ; " + term + "\n";
    }

    // Example: INTEGER with scale -2 and no sub-type gives true. NUMERIC(9,2), which has the
    // NUMERIC sub-type, gives false.
    static bool fromExpressionAlone(const codes::FieldTypeInfo& t) {
        const bool integer = t.type == codes::type::Smallint || t.type == codes::type::Integer || t.type == codes::type::Bigint;
        return integer && t.scale != 0 && t.subType == codes::exact::None;
    }

    void writeComputedColumns(std::string& out) {
        bool any = false;
        for (const auto& rel : s_.relations) {
            if (rel.view) continue;
            for (const auto& c : rel.columns) {
                const Field* f = field(c.source);
                // Only columns over a computed field are handled here; they were created with
                // COMPUTED BY (NULL).
                if (!f || f->computedSource.empty()) continue;
                if (!any) section(out, "Computed columns");
                any = true;
                std::string expression = f->computedSource;
                // An expression not starting with '(' is wrapped: a + b becomes (a + b).
                if (expression.front() != '(') expression = "(" + expression + ")";
                // The type is written out, as a declared type may differ from the expression's. The server
                // takes no COLLATE with it, though: a column with a collation of its own took its type
                // (and so the collation) from the expression, and gets it from there again. So does a
                // scaled integer without a NUMERIC or DECIMAL sub-type, which no declaration makes.
                std::string s = "ALTER TABLE " + q(rel.name) + " ALTER " + q(c.name);
                if (f->collationId <= 0 && !fromExpressionAlone(f->type)) s += " TYPE " + typeText(f->type);
                // endStatement moves the ";" to its own line when the expression ends in a line
                // comment.
                endStatement(out, s + " COMPUTED BY " + expression, ";");
            }
        }
        // Committed so that views and checks can read the computed columns.
        commit(out);
    }

    // Views after the views they read: by the length of the chain of views below them, then by name.
    // (The server takes a view over a view created earlier in the same transaction.)
    void writeViews(std::string& out) {
        // Only views get a level; -1 means not yet computed.
        std::map<std::string, int> level;
        std::vector<const Relation*> views;
        for (const auto& rel : s_.relations)
            if (rel.view) views.push_back(&rel);
        if (views.empty()) return;
        for (const Relation* v : views) level[v->name] = -1;
        // Longest chain of views below each view; a cycle (which the server does not allow) counts once.
        std::set<std::string> visiting;
        // Results are memoized in level. A name met again while on the visiting stack counts as
        // depth 0. Only bases that are views add to the depth, and a view naming itself is
        // skipped. Example: V1 over table T has depth 0; V2 over V1 has depth 1; V3 over V2 and T
        // has depth 2.
        std::function<int(const std::string&)> depth = [&](const std::string& name) -> int {
            int& l = level[name];
            if (l >= 0) return l;
            if (!visiting.insert(name).second) return 0;
            int d = 0;
            const auto it = s_.viewDependencies.find(name);
            if (it != s_.viewDependencies.end())
                for (const auto& base : it->second)
                    if (base != name && level.count(base)) d = std::max(d, depth(base) + 1);
            visiting.erase(name);
            return level[name] = d;
        };
        for (const Relation* v : views) depth(v->name);
        // A stable sort keeps name order within a level, since relations arrive sorted by name.
        std::stable_sort(views.begin(), views.end(),
                         [&](const Relation* a, const Relation* b) { return level[a->name] < level[b->name]; });
        section(out, "Views");
        for (const Relation* v : views) {
            std::vector<std::string> names;
            for (const auto& c : v->columns) names.push_back(c.name);
            // The column list comes from the view's columns, and the source is appended verbatim.
            endStatement(out, "CREATE VIEW " + q(v->name) + " (" + columnList(names) + ") AS\n" + v->viewSource, ";");
        }
        commit(out);
    }

    void writeKeysAndIndices(std::string& out) {
        // Foreign keys run in constraintsOf's order, after all tables and their keys exist.
        const auto foreign = constraintsOf("FOREIGN KEY");
        if (!foreign.empty()) {
            section(out, "Foreign keys");
            for (const Constraint* c : foreign) out += foreignKeyText(*c) + "\n";
        }
        std::vector<const Index*> list;
        for (const auto& ix : s_.indices)
            if (!constraintIndices_.count(ix.name)) list.push_back(&ix);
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
                    // Only the COMPUTED BY text goes through endStatement, so only its last line
                    // decides where the ";" goes.
                    endStatement(out, " COMPUTED BY " + e, ";");
                } else {
                    out += " (" + columnList(ix->segments) + ");\n";
                }
            }
            // Every index is created first; the inactive ones are then deactivated in a second
            // pass.
            for (const Index* ix : list)
                if (ix->inactive) out += "ALTER INDEX " + q(ix->name) + " INACTIVE;\n";
        }
        commit(out);
    }

    static std::string asCheck(const std::string& source) {
        // A source that already begins with CHECK (after comments) is kept as is; any other is
        // wrapped as CHECK (...).
        return beginsWithWord(source, "CHECK") ? source : "CHECK (" + source + ")";
    }

    void writeChecks(std::string& out) {
        std::vector<const Field*> domains;
        for (const auto& f : s_.fields)
            if (!f.system && !codes::IsServerDomainName(f.name) && !f.validationSource.empty()) domains.push_back(&f);
        std::sort(domains.begin(), domains.end(), [](const Field* a, const Field* b) { return a->name < b->name; });
        const auto checks = constraintsOf("CHECK");
        if (domains.empty() && checks.empty()) return;
        section(out, "Checks");
        for (const Field* f : domains)
            endStatement(out, "ALTER DOMAIN " + q(f->name) + " ADD " + asCheck(f->validationSource), ";");
        for (const Constraint* c : checks) {
            std::string source;
            // The first trigger with a non-empty CHECK text supplies the source; a constraint with
            // none is left out.
            for (const auto& t : c->triggers) {
                const auto it = s_.checkSources.find(t);
                if (it != s_.checkSources.end() && !it->second.empty()) {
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
        // A body that already starts with AS (after comments) is kept; otherwise "AS" is put on a
        // line before it.
        return beginsWithWord(source, "AS") ? source : "AS\n" + source;
    }

    void writeBodies(std::string& out) {
        std::vector<std::string> statements;
        for (const auto& p : s_.procedures)
            if (p.engine.empty()) statements.push_back(procedureHeading("ALTER", p) + "\n" + asBody(p.source));
        for (const auto& f : s_.functions)
            if (!f.legacy && f.engine.empty()) statements.push_back(functionHeading("ALTER", f) + "\n" + asBody(f.source));
        for (const auto& p : s_.packages)
            if (!p.body.empty()) statements.push_back("CREATE PACKAGE BODY " + q(p.name) + "\nAS\n" + p.body);
        std::vector<const Trigger*> triggers;
        for (const auto& t : s_.triggers) triggers.push_back(&t);
        std::sort(triggers.begin(), triggers.end(), [](const Trigger* a, const Trigger* b) {
            // Triggers on a relation come first and those without one last; within each group they
            // sort by relation, then name. Example: a on T and b without a relation gives true, so
            // a comes first.
            if (a->relation.empty() != b->relation.empty()) return b->relation.empty();
            return a->relation != b->relation ? a->relation < b->relation : a->name < b->name;
        });
        for (const Trigger* t : triggers) {
            std::string s = "CREATE TRIGGER " + q(t->name);
            if (!t->relation.empty()) s += " FOR " + q(t->relation);
            s += std::string("\n") + (t->inactive ? "INACTIVE " : "ACTIVE ") + codes::TriggerEventText(t->type) + " POSITION " +
                 std::to_string(t->sequence) + "\n";
            // External triggers get EXTERNAL NAME ... ENGINE in place of a body.
            s += t->engine.empty() ? asBody(t->source) : externalText(t->entryPoint, t->engine);
            statements.push_back(std::move(s));
        }
        // Bodies of procedures, functions and packages and all triggers share one SET TERM block
        // and one terminator.
        writeTermBlock(out, "Procedure, function and package bodies, triggers", statements);
        commit(out);
    }

    void writeRoles(std::string& out) {
        if (s_.roles.empty()) return;
        section(out, "Roles");
        // Roles come after bodies and before grants, which may name them.
        for (const auto& r : s_.roles) out += "CREATE ROLE " + q(r.name) + ";\n";
        commit(out);
    }

    std::string grantee(const Privilege& p) const {
        switch (p.userType) {
            case codes::object::View: return "VIEW " + q(p.user);
            case codes::object::Trigger: return "TRIGGER " + q(p.user);
            case codes::object::Procedure: return "PROCEDURE " + q(p.user);
            case codes::object::Role: return "ROLE " + q(p.user);
            case codes::object::Function: return "FUNCTION " + q(p.user);
            case codes::object::Package: return "PACKAGE " + q(p.user);
            // Any other grantee type is a user, except the literal PUBLIC, which is written bare.
            default: return p.user == "PUBLIC" ? std::string("PUBLIC") : "USER " + q(p.user);
        }
    }

    // The object part of a GRANT ("ON T", "ON PROCEDURE P", ...), or empty for an object that the
    // script does not create (system objects).
    std::string grantObject(const Privilege& p) const {
        auto has = [](const auto& list, const std::string& name) {
            // A linear search by name, for lists that have no lookup map.
            return std::any_of(list.begin(), list.end(), [&](const auto& x) { return x.name == name; });
        };
        switch (p.objectType) {
            // A privilege on an object outside the snapshot gives an empty result, and writeGrants
            // drops it.
            case codes::object::Relation: return relation(p.object) ? "ON " + q(p.object) : std::string();
            case codes::object::Procedure: return procedureAt_.count(p.object) ? "ON PROCEDURE " + q(p.object) : std::string();
            case codes::object::Function: return functionAt_.count(p.object) ? "ON FUNCTION " + q(p.object) : std::string();
            case codes::object::Package: return has(s_.packages, p.object) ? "ON PACKAGE " + q(p.object) : std::string();
            case codes::object::Generator: return has(s_.generators, p.object) ? "ON SEQUENCE " + q(p.object) : std::string();
            case codes::object::Exception: return has(s_.exceptions, p.object) ? "ON EXCEPTION " + q(p.object) : std::string();
            default: return {};
        }
    }

    // CREATE, ALTER ANY and DROP ANY on a kind of object ("SQL$TABLES"): the kind's keyword.
    static std::string metadataKind(const std::string& object) {
        // An object name not in this table gives an empty keyword, and its privilege is dropped.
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
                // Keys order by object name first, then object type, grantee type, grantee and
                // option, which sets the order of the GRANT statements.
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
        for (const auto& p : s_.privileges) {
            // A membership is kept only for a role in the snapshot, with WITH ADMIN OPTION when
            // its grant option is nonzero.
            if (p.privilege == codes::privilege::Member) {
                const bool known = std::any_of(s_.roles.begin(), s_.roles.end(), [&](const Role& r) { return r.name == p.object; });
                if (!known) continue;
                memberships.push_back("GRANT " + q(p.object) + " TO " + grantee(p) +
                                      (p.grantOption != 0 ? " WITH ADMIN OPTION" : "") + ";");
                continue;
            }
            if (p.privilege == codes::privilege::Create || p.privilege == codes::privilege::AlterAny ||
                p.privilege == codes::privilege::DropAny) {
                const std::string kind = metadataKind(p.object);
                if (kind.empty()) continue;
                metadata.push_back("GRANT " + codes::PrivilegeKeyword(p.privilege) + " " + kind + " TO " + grantee(p) +
                                   (p.grantOption != 0 ? " WITH GRANT OPTION" : "") + ";");
                continue;
            }
            if (grantObject(p).empty()) continue;
            // Any nonzero grant option counts as 1, so such rows share one statement.
            Group& g = grants[{p.objectType, p.object, p.userType, p.user, p.grantOption != 0 ? 1 : 0}];
            // A row without a field is a table-wide privilege; one with a field adds that column
            // under its letter.
            if (p.field.empty()) g.whole.insert(p.privilege);
            else g.columns[p.privilege].push_back(p.field);
        }
        if (grants.empty() && memberships.empty() && metadata.empty()) return;
        section(out, "Grants");
        // GRANT ALL on a table is stored as its five letters.
        const std::set<std::string> allOnTable = {std::string(codes::privilege::Select), std::string(codes::privilege::Insert),
                                                  std::string(codes::privilege::Update), std::string(codes::privilege::Delete),
                                                  std::string(codes::privilege::References)};
        for (auto& [key, g] : grants) {
            std::vector<std::string> parts;
            // ALL applies only to a relation whose table-wide letters are exactly the five. For S,
            // I, U, D and R on T, the result is "GRANT ALL ON T". Column privileges in the same
            // group are still appended.
            const bool all = key.objectType == codes::object::Relation && g.whole == allOnTable;
            if (all) parts.push_back(codes::PrivilegeKeyword(codes::privilege::All));
            // Parts follow the order of codes::Privileges(). Letters whose entry is not marked
            // onObject are left out.
            for (const auto& entry : codes::Privileges()) {
                if (!entry.onObject) continue;
                const std::string letter(entry.letter);
                if (!all && g.whole.count(letter)) parts.push_back(entry.keyword);
                auto it = g.columns.find(letter);
                if (it == g.columns.end()) continue;
                std::sort(it->second.begin(), it->second.end());
                parts.push_back(std::string(entry.keyword) + " (" + columnList(it->second) + ")");
            }
            // A group whose letters all fall outside the onObject entries writes nothing.
            if (parts.empty()) continue;
            std::string s = "GRANT ";
            for (size_t i = 0; i < parts.size(); ++i) s += (i ? ", " : "") + parts[i];
            // The object and grantee text are rebuilt from the key through a throwaway Privilege.
            Privilege sample;
            sample.object = key.object;
            sample.objectType = key.objectType;
            sample.user = key.user;
            sample.userType = key.userType;
            s += " " + grantObject(sample) + " TO " + grantee(sample);
            if (key.option) s += " WITH GRANT OPTION";
            out += s + ";\n";
        }
        // Memberships and metadata grants are sorted as text and follow the object grants.
        std::sort(memberships.begin(), memberships.end());
        std::sort(metadata.begin(), metadata.end());
        for (const auto& s : memberships) out += s + "\n";
        for (const auto& s : metadata) out += s + "\n";
    }

    void comment(std::string& out, const std::string& target, const std::string& text) {
        // An empty description writes nothing.
        if (text.empty()) return;
        out += "COMMENT ON " + target + " IS " + db::quoteText(text) + ";\n";
    }

    void writeComments(std::string& out) {
        // Comments are collected apart from the script, so the section title appears only when at
        // least one is written.
        std::string c;
        comment(c, "DATABASE", s_.databaseDescription);
        for (const auto& g : s_.generators) comment(c, "SEQUENCE " + q(g.name), g.description);
        for (const auto& e : s_.exceptions) comment(c, "EXCEPTION " + q(e.name), e.description);
        // A legacy function is commented as EXTERNAL FUNCTION.
        for (const auto& f : s_.functions)
            comment(c, (f.legacy ? "EXTERNAL FUNCTION " : "FUNCTION ") + q(f.name), f.description);
        std::vector<const Field*> domains;
        for (const auto& f : s_.fields)
            if (!f.system && !codes::IsServerDomainName(f.name) && !f.description.empty()) domains.push_back(&f);
        std::sort(domains.begin(), domains.end(), [](const Field* a, const Field* b) { return a->name < b->name; });
        for (const Field* f : domains) comment(c, "DOMAIN " + q(f->name), f->description);
        for (const auto& rel : s_.relations) {
            comment(c, (rel.view ? "VIEW " : "TABLE ") + q(rel.name), rel.description);
            // Columns of views are commented too, as COLUMN view.column.
            for (const auto& col : rel.columns) comment(c, "COLUMN " + q(rel.name) + "." + q(col.name), col.description);
        }
        std::vector<const Index*> indices;
        for (const auto& ix : s_.indices)
            if (!codes::IsServerIndexName(ix.name) && !ix.description.empty()) indices.push_back(&ix);
        std::sort(indices.begin(), indices.end(), [](const Index* a, const Index* b) { return a->name < b->name; });
        for (const Index* ix : indices) comment(c, "INDEX " + q(ix->name), ix->description);
        for (const auto& p : s_.procedures) {
            comment(c, "PROCEDURE " + q(p.name), p.description);
            // Procedure parameters are commented inputs first, then outputs.
            for (const auto* list : {&p.inputs, &p.outputs})
                for (const auto& a : *list) comment(c, "PARAMETER " + q(p.name) + "." + q(a.name), a.description);
        }
        std::vector<const Trigger*> triggers;
        for (const auto& t : s_.triggers)
            if (!t.description.empty()) triggers.push_back(&t);
        std::sort(triggers.begin(), triggers.end(), [](const Trigger* a, const Trigger* b) { return a->name < b->name; });
        for (const Trigger* t : triggers) comment(c, "TRIGGER " + q(t->name), t->description);
        for (const auto& p : s_.packages) comment(c, "PACKAGE " + q(p.name), p.description);
        for (const auto& f : s_.filters) comment(c, "FILTER " + q(f.name), f.description);
        for (const auto& r : s_.roles) comment(c, "ROLE " + q(r.name), r.description);
        if (c.empty()) return;
        section(out, "Descriptions");
        out += c;
    }


    // --- lookups ---

    template <class T>
    static std::unordered_map<std::string, size_t> positions(const std::vector<T>& list) {
        std::unordered_map<std::string, size_t> out;
        // emplace keeps the first of any duplicate names.
        for (size_t i = 0; i < list.size(); ++i) out.emplace(list[i].name, i);
        return out;
    }
    template <class T>
    static const T* find(const std::vector<T>& list, const std::unordered_map<std::string, size_t>& at,
                         const std::string& name) {
        const auto it = at.find(name);
        // The pointer goes into the snapshot's vector and is null for an unknown name.
        return it == at.end() ? nullptr : &list[it->second];
    }
    const Field* field(const std::string& n) const { return find(s_.fields, fieldAt_, n); }
    const Relation* relation(const std::string& n) const { return find(s_.relations, relationAt_, n); }
    const Index* index(const std::string& n) const { return find(s_.indices, indexAt_, n); }

    const CatalogSnapshot& s_;
    // Set by write(), and read by commit().
    size_t headerLength_ = 0;
    std::unordered_map<std::string, size_t> fieldAt_, relationAt_, indexAt_, procedureAt_, functionAt_;
    std::set<std::string> constraintIndices_;                                 // the indices of keys
    std::map<std::pair<std::string, std::string>, std::string> notNullConstraints_;  // (relation, column) -> name
};

}  // namespace

// A new writer is built for each call, so no state carries over from one script to the next.
std::string WriteDdl(const CatalogSnapshot& snapshot) { return DdlWriter(snapshot).write(); }

}  // namespace reverse
