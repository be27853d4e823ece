#pragma once
// The in-memory model of a relation being designed (or of the parts of an existing relation to be
// added): its columns, column checks, primary key, table check, foreign keys and indices, in ten
// in-memory tables, and the generators that turn it into DDL lines.
//
// Contracts:
// - The tables keep themselves consistent whoever edits them (a dialog, reverse engineering): new
//   rows of the detail tables take their owner's name, deleting an owner deletes its details, and
//   deleting a column that an index or a foreign key uses is refused with a message (Abort).
// - While NewRelationWindowOpen is set, posting a column without a domain normalises it by its
//   type (and refuses a DECIMAL or VARCHAR without length), and the On... hooks below run.
// - The generators read the model as it stands and change no row; they return script lines as a
//   list of entries, where an entry may span lines joined by CR LF (a column with its check).
//   Names are written as the dialect needs them (db::quoteName); values, defaults and conditions
//   verbatim. GenerateRelationSql walks RelationFields and returns to the row it started on.
// - Messages go to the DesignerDialogs set here; without one they are dropped.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "memtable/table.h"

namespace designer {

class DesignerDialogs;

class TVirtualDataDM {
public:
    TVirtualDataDM();
    ~TVirtualDataDM();
    TVirtualDataDM(const TVirtualDataDM&) = delete;
    TVirtualDataDM& operator=(const TVirtualDataDM&) = delete;

    // --- the model --------------------------------------------------------------------------
    memtable::Table RelationProps;        // RELATION_NAME, PRIMARY_KEY_CONSTR, DESCRIPTION, CHECK, CNNAME
    memtable::Table RelationFields;       // NAME, TYPE, SUBTYPE, LENGTH, PRECISION, PRIMARY, MANDANTORY, DEFAULT, DOMAIN
    memtable::Table CheckPropsStandard;   // FIELDNAME, CNNAME, LISTFIELDMODIFIER, MINIMUM, MAXIMUM, NOTNULL
    memtable::Table CheckPropValues;      // FIELDNAME, LINKOPERATOR, OPERATOR, VALUE, FIELD, RELATION
    memtable::Table CheckPropListValues;  // FIELDNAME, VALUE
    memtable::Table IndexProps;           // NAME, UNIQUE, SORT
    memtable::Table IndexFields;          // FIELDNAME, INDEXNAME
    memtable::Table FKeyProps;            // KEYNAME, PARENTTABLE, UPDATERULE, DELETERULE
    memtable::Table FKeyFieldProps;       // KEYNAME, PFIELDNAME, CFIELDNAME
    memtable::Table FViewProps;           // FIELDNAME, MAPPING

    // Opens the nine relation tables in the order the new relation flow needs; CloseModel closes
    // them, which empties the model. FViewProps is opened and closed by its own user.
    void OpenModel();
    void CloseModel();

    // --- collaborators ----------------------------------------------------------------------
    void SetDialogs(DesignerDialogs* dialogs) { dialogs_ = dialogs; }  // Not owned.
    DesignerDialogs* Dialogs() const { return dialogs_; }
    // The SQL dialect names are written for: the one set here, else the one databaseDialect gives
    // (the composition root hands in the open database's), else 3.
    void SetDialect(std::optional<int> dialect) { dialect_ = dialect; }
    void SetDatabaseDialect(std::function<int()> databaseDialect) { databaseDialect_ = std::move(databaseDialect); }
    int Dialect() const;

    // Set by the new relation window while it is open.
    bool NewRelationWindowOpen = false;
    // Button enabling of the new relation window; called only while NewRelationWindowOpen is set.
    std::function<void()> OnRelationRowInserted;  // the RelationProps row was inserted
    std::function<void()> OnColumnInserted;       // a RelationFields row was inserted
    std::function<void()> OnLastColumnDeleted;    // a delete left RelationFields empty

    // --- generators -------------------------------------------------------------------------
    // The whole script for the relation of the current RelationProps row.
    std::vector<std::string> GenerateRelationSql();
    // The definition of the current RelationFields row; a key column appends "," and its name to
    // keyColumns.
    void GenerateFieldSql(std::string& keyColumns, std::string& definition);
    // Relation form: appends the check of the current column when the current CheckPropsStandard
    // row belongs to it.
    void GenerateFieldCheckSql(std::vector<std::string>& list);
    // Domain form: the check of the current CheckPropsStandard row and the visible value and list
    // rows, with name (written as given) standing for the value under test.
    void GenerateFieldCheckSql(const std::string& name, std::vector<std::string>& list);
    // One line per foreign key with columns; keyName receives the name of the last key handled.
    // The third argument is not used.
    void GenerateFkIndexSql(std::vector<std::string>& list, std::string& keyName, const std::string& unused = {});
    // Two lines per index with columns (an empty line, CREATE ... INDEX); one DROP INDEX line per
    // such index to undo when given.
    void GenerateIndexSql(std::vector<std::string>& list, std::vector<std::string>* undo = nullptr);

    // Entries joined into one text, each followed by CR LF (the last one too).
    static std::string JoinLines(const std::vector<std::string>& entries);

private:
    // Quoted as the dialect needs; empty stays empty. Throws db::Error (NameRefusal) for a name
    // the dialect cannot write.
    std::string Name(const db::Value& name) const;
    void ShowMessage(const std::string& text);
    // Why the dialect cannot write name (a dialect 1 name outside letters, digits, "_" and "$");
    // empty when it can.
    std::string NameRefusal(const std::string& name) const;
    // Before a row of table is posted: refuses the row (message, then memtable::Abort) when one of
    // the name fields holds a name the dialect cannot write.
    void RefuseUnwritableNames(memtable::Table& table, std::initializer_list<const char*> fields);

    // Row events of the tables.
    void CheckPropsStandardNewRecord();
    void CheckPropsStandardBeforeDelete();
    void CheckPropDetailNewRecord(memtable::Table& table);
    void IndexFieldsNewRecord();
    void FKeyFieldPropsNewRecord();
    void IndexPropsBeforeDelete();
    void FKeyPropsBeforeDelete();
    void RelationFieldsBeforeDelete();
    void RelationFieldsBeforePost();

    DesignerDialogs* dialogs_ = nullptr;  // Not owned.
    std::optional<int> dialect_;
    std::function<int()> databaseDialect_;
};

// The relation model of the run; null while no application exists (set by the composition root).
extern TVirtualDataDM* VirtualDataDM;

}  // namespace designer
