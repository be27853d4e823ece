#include "admin/commands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "actions/statement_list.h"
#include "app/application.h"
#include "app/change_log.h"
#include "app/ib_master_dm.h"
#include "app/model_login.h"
#include "app/repository_schema.h"
#include "catalog/code_tables.h"
#include "catalog/constraints_dm.h"
#include "catalog/dependencies_dm.h"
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
#include "db/error.h"
#include "db/statement.h"
#include "reverse/extract_ddl.h"

namespace admin {

namespace {

namespace fs = std::filesystem;

// --- command line -------------------------------------------------------------------------------

struct CommandLine {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // without the leading "--"

    std::string option(const std::string& name) const {
        const auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
    std::string required(const std::string& command, const std::string& name) const {
        const std::string v = option(name);
        if (v.empty()) throw UsageError(command + ": --" + name + " is required");
        return v;
    }
};

// Reads "--name VALUE" and "--name=VALUE" options, "--name" flags (stored with the value "1"),
// each at most once, and positional arguments.
CommandLine parse(const std::string& command, const std::vector<std::string>& args, size_t from,
                  const std::set<std::string>& allowed, const std::set<std::string>& flags = {}) {
    CommandLine cl;
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() < 2 || a[0] != '-') {
            cl.positional.push_back(a);
            continue;
        }
        if (a.rfind("--", 0) != 0) throw UsageError(command + ": unknown option " + a);
        std::string name = a.substr(2), value;
        const size_t eq = name.find('=');
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.erase(eq);
        }
        if (name == "password")
            throw UsageError(command + ": a password is never given on the command line; set ISC_PASSWORD");
        if (flags.count(name)) {
            if (eq != std::string::npos) throw UsageError(command + ": --" + name + " takes no value");
            if (cl.options.count(name)) throw UsageError(command + ": --" + name + " is given twice");
            cl.options[name] = "1";
            continue;
        }
        if (eq == std::string::npos) {
            if (!allowed.count(name)) throw UsageError(command + ": unknown option --" + name);
            if (i + 1 >= args.size()) throw UsageError(command + ": --" + name + " needs a value");
            value = args[++i];
        }
        if (!allowed.count(name)) throw UsageError(command + ": unknown option --" + name);
        if (cl.options.count(name)) throw UsageError(command + ": --" + name + " is given twice");
        cl.options[name] = value;
    }
    return cl;
}

void expectPositional(const std::string& command, const CommandLine& cl, size_t count) {
    if (cl.positional.size() < count) throw UsageError(command + ": an argument is missing");
    if (cl.positional.size() > count) throw UsageError(command + ": unexpected argument " + cl.positional[count]);
}

int levelOf(const std::string& text) {
    if (text == "10") return app::alAdmin;
    if (text == "7") return app::alNormal;
    if (text == "4") return app::alReadOnly;
    throw UsageError("model add: --level must be 10 (administrator), 7 (normal) or 4 (read only), not \"" + text + "\"");
}

// --- catalog printing ---------------------------------------------------------------------------

int intOf(const db::Value& v) { return v.isNull() ? 0 : static_cast<int>(v.asInt()); }

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Source text on one line: runs of white space become one blank.
std::string oneLine(const std::string& text) {
    std::string out;
    bool blank = false;
    for (const char ch : text) {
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
    const int col = segments.columnIndex("RDB$FIELD_NAME");
    std::string out;
    for (size_t r = 0; col >= 0 && r < segments.rowCount(); ++r) {
        out += out.empty() ? "(" : ", ";
        out += segments.value(r, col).asString();
    }
    return out.empty() ? out : out + ")";
}

// Rows of cells printed with aligned columns. Empty cells at a row's end leave no blanks, and a
// row's last cell (often a long source text) does not widen its column.
class Table {
public:
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    void print(std::ostream& out, const std::string& indent) const {
        std::vector<size_t> width;
        for (const auto& row : rows_) {
            const size_t last = filled(row);
            if (width.size() < last) width.resize(last, 0);
            for (size_t c = 0; c + 1 < last; ++c) width[c] = std::max(width[c], row[c].size());
        }
        for (const auto& row : rows_) {
            const size_t last = filled(row);
            std::string line = indent;
            for (size_t c = 0; c < last; ++c) {
                line += row[c];
                if (c + 1 < last) line += std::string(std::max(width[c], row[c].size()) - row[c].size() + 2, ' ');
            }
            out << line << "\n";
        }
    }
    bool empty() const { return rows_.empty(); }

private:
    static size_t filled(const std::vector<std::string>& row) {
        size_t n = row.size();
        while (n > 0 && row[n - 1].empty()) --n;
        return n;
    }

    std::vector<std::vector<std::string>> rows_;
};

void printSection(std::ostream& out, const char* title, const Table& table) {
    out << "  " << title << ":";
    if (table.empty()) {
        out << " none\n";
        return;
    }
    out << "\n";
    table.print(out, "    ");
}

Table fieldTable(catalog::TRelationsDM& dm, int dialect) {
    Table t;
    db::DataSet& rf = dm.RelationFields;
    db::DataSet& f = dm.Fields;
    for (rf.first(); !rf.eof(); rf.next()) {
        catalog::codes::FieldTypeInfo info;
        info.type = intOf(f.value("RDB$FIELD_TYPE"));
        info.subType = intOf(f.value("RDB$FIELD_SUB_TYPE"));
        info.length = intOf(f.value("RDB$FIELD_LENGTH"));
        info.characterLength = intOf(f.value("RDB$CHARACTER_LENGTH"));
        info.precision = intOf(f.value("RDB$FIELD_PRECISION"));
        info.scale = intOf(f.value("RDB$FIELD_SCALE"));
        std::string type = catalog::codes::FieldTypeText(info, dialect);
        if (const int dims = intOf(f.value("RDB$DIMENSIONS")); dims > 0)
            type += " ARRAY (" + std::to_string(dims) + (dims == 1 ? " dimension)" : " dimensions)");

        const std::string source = rf.text("RDB$FIELD_SOURCE");
        const bool userDomain = !source.empty() && !startsWith(source, "RDB$");
        const bool notNull = intOf(rf.value("RDB$NULL_FLAG")) == 1 || intOf(f.value("RDB$NULL_FLAG")) == 1;
        const std::string computed = oneLine(f.text("RDB$COMPUTED_SOURCE"));
        t.add({rf.text("RDB$FIELD_NAME"), type, userDomain ? "domain " + source : "", notNull ? "NOT NULL" : "",
               computed.empty() ? "" : "computed by " + computed});
    }
    return t;
}

Table constraintTable(catalog::TRelationsDM& dm) {
    Table t;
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
            detail = "references " + dm.RefConstInd.text("RDB$RELATION_NAME");
            const std::string target = segmentList(dm.RefConstIndexSegment);
            if (!target.empty()) detail += " " + target;
            for (const char* rule : {"RDB$UPDATE_RULE", "RDB$DELETE_RULE"}) {
                const std::string r = dm.RefConstraints.text(rule);
                if (!r.empty() && r != "RESTRICT")
                    detail += std::string(rule == std::string("RDB$UPDATE_RULE") ? " on update " : " on delete ") + r;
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

Table indexTable(catalog::TRelationsDM& dm) {
    Table t;
    db::DataSet& ri = dm.RelationIndexes;
    for (ri.first(); !ri.eof(); ri.next()) {
        std::string flags;
        auto flag = [&flags](bool on, const char* word) {
            if (!on) return;
            if (!flags.empty()) flags += ' ';
            flags += word;
        };
        flag(intOf(ri.value("RDB$UNIQUE_FLAG")) == 1, "unique");
        flag(intOf(ri.value("RDB$INDEX_TYPE")) == 1, "descending");
        flag(intOf(ri.value("RDB$INDEX_INACTIVE")) == 1, "inactive");
        std::string columns = segmentList(dm.RelationIndexFields);
        if (columns.empty()) {
            const std::string expression = oneLine(ri.text("RDB$EXPRESSION_SOURCE"));
            if (!expression.empty()) columns = "computed by " + expression;
        }
        t.add({ri.text("RDB$INDEX_NAME"), flags, columns});
    }
    return t;
}

std::string relationKind(const db::DataSet& relations) {
    const db::Value type = relations.value("RDB$RELATION_TYPE");
    const bool view = type.isNull() ? !relations.value("RDB$VIEW_BLR").isNull() : intOf(type) == 1;
    return view ? "VIEW" : "TABLE";
}

// --- the other catalog pages --------------------------------------------------------------------

catalog::codes::FieldTypeInfo fieldTypeInfo(const db::DataSet& f) {
    catalog::codes::FieldTypeInfo info;
    info.type = intOf(f.value("RDB$FIELD_TYPE"));
    info.subType = intOf(f.value("RDB$FIELD_SUB_TYPE"));
    info.length = intOf(f.value("RDB$FIELD_LENGTH"));
    info.characterLength = intOf(f.value("RDB$CHARACTER_LENGTH"));
    info.precision = intOf(f.value("RDB$FIELD_PRECISION"));
    info.scale = intOf(f.value("RDB$FIELD_SCALE"));
    return info;
}

std::string joined(const std::vector<std::string>& parts, const char* separator = ", ") {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : separator) + p;
    return out;
}

std::string systemMark(const db::DataSet& ds) { return intOf(ds.value("RDB$SYSTEM_FLAG")) != 0 ? "system" : ""; }

Table viewsPage(db::Connection& c, int) {
    catalog::TViewsDM dm(c);
    dm.OpenViews();
    Table t;
    for (dm.Views.first(); !dm.Views.eof(); dm.Views.next()) {
        // One part per base relation: the relation and the view's fields that come from it.
        std::vector<std::string> bases;
        for (dm.View.first(); !dm.View.eof(); dm.View.next()) {
            std::vector<std::string> fields;
            for (dm.ViewFields.first(); !dm.ViewFields.eof(); dm.ViewFields.next())
                fields.push_back(dm.ViewFields.text("RDB$FIELD_NAME"));
            bases.push_back(dm.View.text("RDB$RELATION_NAME") + " (" + joined(fields) + ")");
        }
        t.add({dm.Views.text("RDB$VIEW_NAME"), "on " + joined(bases)});
    }
    return t;
}

Table functionsPage(db::Connection& c, int) {
    catalog::TFunctionsDM dm(c);
    dm.OpenFunctions();
    Table t;
    for (dm.Functions.first(); !dm.Functions.eof(); dm.Functions.next()) {
        const size_t arguments = dm.FunctionArguments.rowCount();
        t.add({dm.Functions.text("RDB$FUNCTION_NAME"), "module " + dm.Functions.text("RDB$MODULE_NAME"),
               "entry " + dm.Functions.text("RDB$ENTRYPOINT"),
               std::to_string(arguments) + (arguments == 1 ? " argument" : " arguments")});
    }
    return t;
}

Table indicesPage(db::Connection& c, int) {
    catalog::TIndexesDM dm(c);
    dm.OpenIndexes();
    Table t;
    db::DataSet& ix = dm.Indexes;
    for (ix.first(); !ix.eof(); ix.next()) {
        std::vector<std::string> flags;
        if (intOf(ix.value("RDB$UNIQUE_FLAG")) == 1) flags.push_back("unique");
        if (intOf(ix.value("RDB$INDEX_TYPE")) == 1) flags.push_back("descending");
        if (intOf(ix.value("RDB$INDEX_INACTIVE")) == 1) flags.push_back("inactive");
        if (intOf(ix.value("RDB$SYSTEM_FLAG")) != 0) flags.push_back("system");
        std::string columns = segmentList(dm.IndexSegments);
        if (columns.empty()) {
            const std::string expression = oneLine(ix.text("RDB$EXPRESSION_SOURCE"));
            if (!expression.empty()) columns = "computed by " + expression;
        }
        t.add({ix.text("RDB$INDEX_NAME"), "on " + ix.text("RDB$RELATION_NAME"), joined(flags, " "), columns});
    }
    return t;
}

Table proceduresPage(db::Connection& c, int dialect) {
    catalog::TProceduresDM dm(c);
    dm.OpenProcedures();
    Table t;
    db::DataSet& params = dm.ProcedureParameters;
    for (dm.Procedures.first(); !dm.Procedures.eof(); dm.Procedures.next()) {
        std::vector<std::string> in, out;
        for (params.first(); !params.eof(); params.next()) {
            const std::string p = params.text("RDB$PARAMETER_NAME") + " " +
                                  catalog::codes::FieldTypeText(fieldTypeInfo(dm.ProcedureParamFieldInfo), dialect);
            (intOf(params.value("RDB$PARAMETER_TYPE")) == 0 ? in : out).push_back(p);
        }
        t.add({dm.Procedures.text("RDB$PROCEDURE_NAME"), "(" + joined(in) + ")",
               out.empty() ? "" : "returns (" + joined(out) + ")"});
    }
    return t;
}

Table triggersPage(db::Connection& c, int) {
    catalog::TTriggerDM dm(c);
    dm.OpenTriggers();
    Table t;
    db::DataSet& tr = dm.Trigger;
    for (tr.first(); !tr.eof(); tr.next()) {
        const int type = intOf(tr.value("RDB$TRIGGER_TYPE"));
        std::string label = catalog::codes::TriggerTypeLabel(type);
        if (label.empty()) label = "type " + std::to_string(type);
        std::vector<std::string> flags;
        if (intOf(tr.value("RDB$TRIGGER_INACTIVE")) == 1) flags.push_back("inactive");
        if (intOf(tr.value("RDB$SYSTEM_FLAG")) != 0) flags.push_back("system");
        const std::string relation = tr.text("RDB$RELATION_NAME");
        t.add({tr.text("RDB$TRIGGER_NAME"), relation.empty() ? "" : "on " + relation, label,
               "position " + std::to_string(intOf(tr.value("RDB$TRIGGER_SEQUENCE"))), joined(flags, " ")});
    }
    return t;
}

Table constraintsPage(db::Connection& c, int) {
    catalog::TConstraintsDM dm(c);
    dm.OpenConstraints();
    Table t;
    db::DataSet& cn = dm.Constraints;
    for (cn.first(); !cn.eof(); cn.next()) {
        const std::string type = cn.text("RDB$CONSTRAINT_TYPE");
        const std::string index = cn.text("RDB$INDEX_NAME");
        std::string detail;
        if (type == "FOREIGN KEY")
            detail = "references " + dm.RefConstInd.text("RDB$RELATION_NAME") + " " + segmentList(dm.RefCnIndexFields);
        else if (type == "CHECK" && !dm.ConstraintsTrigger.isEmpty())
            detail = oneLine(dm.ConstraintsTrigger.text("RDB$TRIGGER_SOURCE"));
        t.add({cn.text("RDB$CONSTRAINT_NAME"), type, "on " + cn.text("RDB$RELATION_NAME"),
               index.empty() ? "" : "index " + index + " " + segmentList(dm.ConstIndFields), detail});
    }
    return t;
}

Table usersPage(db::Connection& c, int) {
    catalog::TUserDataDM dm(c);
    dm.OpenUserData();
    Table t;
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

Table domainsPage(db::Connection& c, int dialect) {
    catalog::TMixedDM dm(c);
    dm.OpenMixed();
    Table t;
    db::DataSet& d = dm.Domains;
    for (d.first(); !d.eof(); d.next()) {
        const std::string check = oneLine(d.text("RDB$VALIDATION_SOURCE"));
        const std::string deflt = oneLine(d.text("RDB$DEFAULT_SOURCE"));
        t.add({d.text("RDB$FIELD_NAME"), catalog::codes::FieldTypeText(fieldTypeInfo(d), dialect),
               intOf(d.value("RDB$NULL_FLAG")) == 1 ? "NOT NULL" : "", deflt, check});
    }
    return t;
}

Table generatorsPage(db::Connection& c, int) {
    catalog::TMixedDM dm(c);
    dm.OpenMixed();
    Table t;
    db::DataSet& g = dm.Generators;
    for (g.first(); !g.eof(); g.next())
        t.add({g.text("RDB$GENERATOR_NAME"), "id " + std::to_string(intOf(g.value("RDB$GENERATOR_ID"))), systemMark(g)});
    return t;
}

Table exceptionsPage(db::Connection& c, int) {
    catalog::TMixedDM dm(c);
    dm.OpenMixed();
    Table t;
    db::DataSet& e = dm.Exceptions;
    for (e.first(); !e.eof(); e.next())
        t.add({e.text("RDB$EXCEPTION_NAME"), "number " + std::to_string(intOf(e.value("RDB$EXCEPTION_NUMBER"))),
               e.text("RDB$MESSAGE")});
    return t;
}

Table dependenciesPage(db::Connection& c, int) {
    // Every dependency of the database, as the dependency page shows it.
    catalog::TDependenciesDM dm(c);
    dm.SetDependencies(0);
    Table t;
    db::DataSet& d = dm.Dependencies;
    using catalog::codes::DependencyLabel;
    for (d.first(); !d.eof(); d.next()) {
        const std::string field = d.text("RDB$FIELD_NAME");
        t.add({d.text("RDB$DEPENDENT_NAME"),
               catalog::codes::DependencyTypeLabel(intOf(d.value("RDB$DEPENDENT_TYPE")), DependencyLabel::Grid),
               "on " + d.text("RDB$DEPENDED_ON_NAME"),
               catalog::codes::DependencyTypeLabel(intOf(d.value("RDB$DEPENDED_ON_TYPE")), DependencyLabel::Grid),
               field.empty() ? "" : "field " + field});
    }
    return t;
}

using PagePrinter = Table (*)(db::Connection&, int dialect);

const std::vector<std::pair<std::string, PagePrinter>>& catalogPages() {
    static const std::vector<std::pair<std::string, PagePrinter>> pages = {
        {"views", viewsPage},           {"functions", functionsPage},   {"indices", indicesPage},
        {"procedures", proceduresPage}, {"triggers", triggersPage},     {"constraints", constraintsPage},
        {"users", usersPage},           {"domains", domainsPage},       {"generators", generatorsPage},
        {"exceptions", exceptionsPage}, {"dependencies", dependenciesPage}};
    return pages;
}

PagePrinter findPage(const std::string& name) {
    for (const auto& [page, printer] : catalogPages())
        if (page == name) return printer;
    std::string valid;
    for (const auto& page : catalogPages()) valid += (valid.empty() ? "" : ", ") + page.first;
    throw UsageError("catalog: unknown page \"" + name + "\"; the pages are " + valid);
}

// --- scripts ------------------------------------------------------------------------------------

std::string readScript(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw std::runtime_error("cannot read the script " + path + ": it is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the script " + path + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw std::runtime_error("cannot read the script " + path + ": " + std::strerror(errno));
    return text.str();
}

// "FILE:LINE:COLUMN: " and the server's first message line, its further lines indented below.
void printScriptError(std::ostream& err, const std::string& file, const app::ScriptError& e) {
    err << file;
    if (e.line > 0) {
        err << ":" << e.line;
        if (e.column > 0) err << ":" << e.column;
    }
    err << ":";
    if (e.messages.empty()) err << " the statement failed\n";
    for (size_t i = 0; i < e.messages.size(); ++i) err << (i == 0 ? " " : "  ") << e.messages[i] << "\n";
}

}  // namespace

// --- commands -----------------------------------------------------------------------------------

Credentials EnvironmentCredentials(const std::string& userOption) {
    Credentials c;
    const char* user = std::getenv("ISC_USER");
    c.user = !userOption.empty() ? userOption : (user && *user) ? user : "SYSDBA";
    if (const char* password = std::getenv("ISC_PASSWORD")) c.password = password;
    return c;
}

const std::string& UsageText() {
    static const std::string text =
        "Usage: kestrel-admin COMMAND [ARGUMENTS]\n"
        "\n"
        "Commands:\n"
        "  repo init PATH\n"
        "      Creates an empty model repository database at PATH. An existing file is left alone.\n"
        "  model add --repo PATH --name NAME --db DBPATH --user USER [--level 10|7|4] [--role ROLE]\n"
        "      Registers the model NAME for the database DBPATH in the repository PATH, with USER as\n"
        "      its user at the access level (10 administrator, the default; 7 normal; 4 read only)\n"
        "      and its first version 0.0. Prints the new model's id.\n"
        "  catalog --db DBPATH [--user USER] [--page PAGE]\n"
        "      Prints the relations of the database with their fields, constraints and indices; with\n"
        "      --page, the objects of another catalog page instead, one line each. PAGE is one of\n"
        "      views, functions, indices, procedures, triggers, constraints, users, domains,\n"
        "      generators, exceptions, dependencies.\n"
        "  update-script --repo PATH (--model NAME | --model-id N) [--user USER]\n"
        "  undo-script --repo PATH (--model NAME | --model-id N) [--user USER]\n"
        "      Prints the update script (every executed statement, oldest first) or the undo script\n"
        "      (every undo statement, newest first) of the model's current version and revision.\n"
        "  run-script --db DBPATH [--check] FILE\n"
        "      Runs the SQL script FILE on the database in one transaction, as the SQL editor does\n"
        "      (SET TERM, SET SQL DIALECT and COMMIT work as in isql). The first failing statement\n"
        "      stops it and rolls back everything since the script's last COMMIT; its error is\n"
        "      printed as FILE:LINE:COLUMN: message. --check runs every statement, reports each\n"
        "      failing one and keeps nothing.\n"
        "  extract-ddl --db DBPATH [--user USER]\n"
        "      Prints a script that re-creates the metadata of the database: generators with their\n"
        "      values, exceptions, external functions, domains, tables with their keys, foreign keys,\n"
        "      indices and checks, views, procedures, triggers, roles, grants and descriptions. It\n"
        "      starts with SET SQL DIALECT n, holds no CREATE DATABASE and runs in an empty database of\n"
        "      the same dialect through isql or run-script. Names the server generated (INTEG_n,\n"
        "      RDB$PRIMARYn, ...) are left out.\n"
        "  --help\n"
        "      Prints this text.\n"
        "\n"
        "A database is a file path (opened by the embedded engine) or server:path.\n"
        "The connections log in as ISC_USER (SYSDBA when unset; a command's --user overrides it) with\n"
        "the password in ISC_PASSWORD; the embedded engine needs no password. Passwords are never\n"
        "taken from the command line.\n"
        "\n"
        "Exit status: 0 done, 1 the database or the file system refused (the server's message is\n"
        "printed), 2 wrong command line.\n";
    return text;
}

void RepoInit(const std::string& path, const Credentials& login) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec)))
        throw db::Error("\"" + path + "\" already exists; the repository is not created and the file is left as it is");
    db::Connection connection;
    connection.userName = login.user;
    connection.password = login.password;
    try {
        app::CreateRepository(connection, path);
    } catch (...) {
        // A database made before the schema failed is no repository: it goes.
        const bool created = connection.isConnected();
        try {
            connection.disconnect();
        } catch (...) {
        }
        if (created) fs::remove(path, ec);
        throw;
    }
    connection.disconnect();
}

long long ModelAdd(const ModelAddRequest& r, const Credentials& login) {
    app::Application application;
    app::TIbMasterDM& m = *app::IbMasterDM;
    db::Connection& repository = m.IBModellConnection;
    repository.databaseName = r.repository;
    repository.userName = login.user;
    repository.password = login.password;
    repository.connect();
    m.tibModell.setParameter("user", r.user);
    m.OpenModelTables();
    app::InsertModelRows(m, r.name, r.dbPath, r.user, r.level, r.role);
    return m.tibModell.value("MODELLID").asInt();
}

std::string ChangeScript(const std::string& repository, const std::string& modelName, long long modelId, bool undo,
                         const Credentials& login) {
    app::Application application;
    app::TIbMasterDM& m = *app::IbMasterDM;
    db::Connection& repo = m.IBModellConnection;
    repo.databaseName = repository;
    repo.userName = login.user;
    repo.password = login.password;
    repo.connect();
    if (modelId == 0) {
        db::Statement byName(repo, "SELECT MODELLID FROM TIBMODELL WHERE MODELLNAME = :NAME ORDER BY MODELLID",
                             &m.IbModellTransaction);
        byName.setParameter("NAME", modelName);
        byName.open();
        std::vector<long long> ids;
        while (byName.fetch()) ids.push_back(byName.value(0).asInt());
        if (ids.empty()) throw db::Error("There is no model named \"" + modelName + "\" in " + repository);
        if (ids.size() > 1) {
            std::string list;
            for (long long id : ids) list += (list.empty() ? "" : ", ") + std::to_string(id);
            throw db::Error("Several models are named \"" + modelName + "\" (ids " + list + "); name one with --model-id");
        }
        modelId = ids.front();
    }
    // The model list shows the models of one of their users: take any user of this model.
    db::Statement user(repo, "SELECT FIRST 1 USRNAME FROM MODELLUSER WHERE MODELLID = :ID", &m.IbModellTransaction);
    user.setParameter("ID", modelId);
    user.open();
    if (!user.fetch()) throw db::Error("There is no model with id " + std::to_string(modelId) + " in " + repository);
    m.tibModell.setParameter("user", user.value(0));
    user.close();
    m.OpenModelTables();
    if (!m.tibModell.locate({"MODELLID"}, {db::Value(modelId)}))
        throw db::Error("There is no model with id " + std::to_string(modelId) + " in " + repository);
    return (undo ? app::BuildUndoScript(m.ModellChangen) : app::BuildUpdateScript(m.ModellChangen)).text();
}

bool RunScript(const std::string& dbPath, const std::string& scriptFile, bool checkOnly, const Credentials& login,
               std::ostream& err) {
    const actions::StatementList lines = actions::StatementList::fromText(readScript(scriptFile));

    app::Application application;
    app::TIbMasterDM& m = *app::IbMasterDM;
    m.DefaultDatabase.databaseName = dbPath;
    m.DefaultDatabase.userName = login.user;
    m.DefaultDatabase.password = login.password;
    m.DefaultDatabase.connect();  // the script connection takes its parameters from it

    if (checkOnly) {
        // The syntax check: every failing statement is reported and skipped, and nothing is kept.
        int failures = 0;
        m.ShowErrors = true;
        m.ErrorDisplay = [&](const app::ScriptError& e) {
            printScriptError(err, scriptFile, e);
            ++failures;
        };
        const int result = m.Compile(lines, true, false, false);
        if (failures > 0) {
            err << "kestrel-admin: " << failures << (failures == 1 ? " error" : " errors") << " in " << scriptFile
                << "; nothing was changed\n";
            return false;
        }
        if (result != 0) {
            err << "kestrel-admin: " << scriptFile << ": the check could not be completed; nothing was changed\n";
            return false;
        }
        return true;
    }

    // Without ShowErrors the first failure ends the run; LastScriptError says which it was (a
    // failure of the final commit, such as a foreign key added over violating rows, has no place).
    if (m.Compile(lines, false, false, false) == 0) return true;
    if (m.LastScriptError) printScriptError(err, scriptFile, *m.LastScriptError);
    err << "kestrel-admin: " << scriptFile << " failed; its open transaction was rolled back\n";
    return false;
}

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

void ExtractDdl(const std::string& dbPath, const Credentials& login, std::ostream& out) {
    db::Connection connection;
    connection.databaseName = dbPath;
    connection.userName = login.user;
    connection.password = login.password;
    connection.connect();
    out << reverse::ExtractDdl(connection);
}

void Catalog(const std::string& dbPath, const Credentials& login, std::ostream& out) {
    db::Connection connection;
    connection.databaseName = dbPath;
    connection.userName = login.user;
    connection.password = login.password;
    connection.connect();
    catalog::TRelationsDM relations(connection);
    relations.OpenRelationQuerys();
    PrintCatalog(relations, connection.dialect(), out);
}

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        if (args.empty()) throw UsageError("no command given");
        for (const auto& a : args) {
            if (a == "--help" || a == "-h" || (a == "help" && &a == &args.front())) {
                out << UsageText();
                return kExitOk;
            }
        }
        const std::string& command = args[0];
        if (command == "repo") {
            if (args.size() < 2 || args[1] != "init") throw UsageError("repo: the only sub-command is init");
            const CommandLine cl = parse("repo init", args, 2, {});
            expectPositional("repo init", cl, 1);
            RepoInit(cl.positional[0], EnvironmentCredentials());
            out << "Created the model repository " << cl.positional[0] << "\n";
            return kExitOk;
        }
        if (command == "model") {
            if (args.size() < 2 || args[1] != "add") throw UsageError("model: the only sub-command is add");
            const std::string name = "model add";
            const CommandLine cl = parse(name, args, 2, {"repo", "name", "db", "user", "level", "role"});
            expectPositional(name, cl, 0);
            ModelAddRequest r;
            r.repository = cl.required(name, "repo");
            r.name = cl.required(name, "name");
            r.dbPath = cl.required(name, "db");
            r.user = cl.required(name, "user");
            r.level = cl.options.count("level") ? levelOf(cl.option("level")) : app::alAdmin;
            r.role = cl.option("role");
            out << ModelAdd(r, EnvironmentCredentials()) << "\n";
            return kExitOk;
        }
        if (command == "catalog") {
            const CommandLine cl = parse(command, args, 1, {"db", "user", "page"});
            expectPositional(command, cl, 0);
            const std::string db = cl.required(command, "db");
            const Credentials login = EnvironmentCredentials(cl.option("user"));
            if (!cl.options.count("page")) {
                Catalog(db, login, out);
                return kExitOk;
            }
            const PagePrinter page = findPage(cl.option("page"));  // a wrong name before connecting
            db::Connection connection;
            connection.databaseName = db;
            connection.userName = login.user;
            connection.password = login.password;
            connection.connect();
            page(connection, connection.dialect()).print(out, "");
            return kExitOk;
        }
        if (command == "update-script" || command == "undo-script") {
            const CommandLine cl = parse(command, args, 1, {"repo", "model", "model-id", "user"});
            expectPositional(command, cl, 0);
            const std::string repo = cl.required(command, "repo");
            const bool byId = cl.options.count("model-id") > 0;
            if (byId == (cl.options.count("model") > 0))
                throw UsageError(command + ": name the model with either --model NAME or --model-id N");
            long long id = 0;
            if (byId) {
                try {
                    id = std::stoll(cl.option("model-id"));
                } catch (const std::exception&) {
                    id = 0;
                }
                if (id <= 0) throw UsageError(command + ": --model-id takes a model's id, a positive number");
            }
            out << ChangeScript(repo, cl.option("model"), id, command == "undo-script",
                                EnvironmentCredentials(cl.option("user")));
            return kExitOk;
        }
        if (command == "extract-ddl") {
            const CommandLine cl = parse(command, args, 1, {"db", "user"});
            expectPositional(command, cl, 0);
            const std::string db = cl.required(command, "db");
            ExtractDdl(db, EnvironmentCredentials(cl.option("user")), out);
            return kExitOk;
        }
        if (command == "run-script") {
            const CommandLine cl = parse(command, args, 1, {"db"}, {"check"});
            const std::string db = cl.required(command, "db");
            if (cl.positional.empty()) throw UsageError(command + ": the script FILE is missing");
            expectPositional(command, cl, 1);
            const bool check = cl.options.count("check") > 0;
            const std::string& file = cl.positional[0];
            if (!RunScript(db, file, check, EnvironmentCredentials(), err)) return kExitFailure;
            out << (check ? "No errors in " : "Committed ") << file << "\n";
            return kExitOk;
        }
        throw UsageError("unknown command " + command);
    } catch (const UsageError& e) {
        err << "kestrel-admin: " << e.what() << "\n\n" << UsageText();
        return kExitUsage;
    } catch (const std::exception& e) {
        // db::Error carries the server's message lines.
        err << "kestrel-admin: " << e.what() << "\n";
        return kExitFailure;
    }
}

}  // namespace admin
