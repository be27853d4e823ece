#include "app/change_log.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>

#include "app/ib_master_dm.h"
#include "db/data_set.h"

namespace app {

const std::vector<std::pair<int, std::string>>& ActionLabels() {
    static const std::vector<std::pair<int, std::string>> labels = {
        {1, "Create Exception"},   {2, "Alter Exception"},      {3, "Drop Exception"},
        {10, "Create Function"},   {11, "Alter Function"},      {12, "Drop Function"},
        {20, "Create Index"},      {21, "Alter Index"},         {22, "Drop Index"},
        {30, "Create Procedure"},  {31, "Alter Procedure"},     {32, "Drop Procedure"},
        {40, "Create Relation"},   {41, "Alter Relation"},      {42, "Drop Relation"},
        {44, "Add Field"},         {45, "Drop Field"},          {50, "Create Trigger"},
        {51, "Alter Trigger"},     {52, "Drop Trigger"},        {53, "activate / deactivate Trigger"},
        {60, "Create Domain"},     {61, "Alter Domain"},        {62, "Drop Domain"},
        {70, "Create Generator"},  {71, "Alter Generator"},     {72, "Drop Generator"},
        {100, "Drop Constraing"},  {110, "Create Check"},       {111, "Alter Check"},
        {120, "Create Foreign Key"}, {121, "Alter Foreign Key"}, {200, "Create View"},
        {201, "Drop View"},        {300, "Create Role "},       {301, "Drop Role"},
        {1000, "Grant to Role"},   {1001, "Revoke Role Grant"}, {1100, "Grant User to Role"},
        {1101, "Revoke User from Role"}, {2000, "Grant to User"}, {2001, "Revoke User Grant"},
    };
    return labels;
}

std::string ActionLabel(int code) {
    for (const auto& [c, label] : ActionLabels())
        if (c == code) return label;
    return {};
}

namespace {

// Every row of the log in log order (the data set's order: oldest first).
template <class F>
void eachRecord(db::DataSet& changes, bool newestFirst, F&& f) {
    if (!changes.isOpen()) return;
    const size_t n = changes.rowCount();
    for (size_t i = 0; i < n; ++i) f(newestFirst ? n - 1 - i : i);
}

std::string trimmedRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n' || s.back() == '\t')) s.pop_back();
    return s;
}

}  // namespace

db::StatementList BuildUpdateScript(db::DataSet& changes) {
    db::StatementList script;
    const int col = changes.columnIndex("NEWSQL");
    eachRecord(changes, false, [&](size_t row) {
        const std::string text = changes.value(row, col).asString();
        if (text.empty()) return;
        script.append(db::StatementList::fromText(text));
    });
    return script;
}

db::StatementList BuildUndoScript(db::DataSet& changes) {
    db::StatementList script;
    const int col = changes.columnIndex("UNDOSTATEMENT");
    eachRecord(changes, true, [&](size_t row) {
        std::string text = trimmedRight(changes.value(row, col).asString());
        if (text.empty()) return;
        // A stored undo statement is one statement, often without its terminator: in a script of
        // several it needs one, or the next statement would run on into it.
        if (text.back() != ';') text += ";";
        script.add(text);
    });
    return script;
}

// --- TIbMasterDM: records and undo -------------------------------------------------------------

namespace {

db::Timestamp now() {
    const auto t = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&secs, &local);
    const auto tenThousandths =
        std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count() % 1000000 / 100;
    return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
            {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(tenThousandths)}};
}

}  // namespace

void TIbMasterDM::NewDBAction(int action, const std::string& object, const std::string& subObject,
                              const std::string& oldSql, const std::string& newSql, const std::string& undoStatement) {
    ModellChangen.insert();
    try {
        // The record belongs to the log the window shows: the model row's version and revision.
        ModellChangen.setValue("MODELLID", tibModell.value("MODELLID"));
        ModellChangen.setValue("VERSION", tibModell.value("VERSION"));
        ModellChangen.setValue("REVISION", tibModell.value("REVISION"));
        ModellChangen.setValue("AKTION", action);
        ModellChangen.setValue("AENDERUNG", now());
        ModellChangen.setValue("TABELLE_REL", object);
        ModellChangen.setValue("FIELDREL", subObject);
        ModellChangen.setValue("OLDSQL", oldSql);
        ModellChangen.setValue("NEWSQL", newSql);
        ModellChangen.setValue("UNDOSTATEMENT", undoStatement);
        ModellChangen.setValue("USRNAME", Login.userName);
        ModellChangen.post();
        ModellChangen.refresh();  // the log in its order again, on the new record
    } catch (...) {
        ModellChangen.cancel();
        throw;
    }
}

int TIbMasterDM::UndoAction(int mode) {
    int result = 0;
    try {
        FreezePage(idRelations);
        DefaultDatabase.disconnect();
        // Runs the current record's undo in a transaction of its own; the record goes when it ran,
        // and the log then stands on the record after it (or on the new newest one).
        auto undoCurrent = [this] {
            const db::StatementList lines{ModellChangen.text("UNDOSTATEMENT")};
            if (Compile(lines, false, true, false) != 0) return false;
            ModellChangen.remove();
            return true;
        };
        if (!ModellChangen.isEmpty() && ModellChangen.currentRow() >= 0) {
            if (mode == 1) {
                // The point to undo to is one record: its key, since two records may share a time.
                const std::int64_t target = ModellChangen.value("CHANGEID").asInt();
                ModellChangen.last();
                bool reached = true;
                while (ModellChangen.value("CHANGEID").asInt() != target) {
                    // A failed record stays; the walk goes on with the older one before it.
                    if (undoCurrent()) continue;
                    if (ModellChangen.currentRow() <= 0) {
                        reached = false;  // the point is gone from the log: nothing older is undone
                        break;
                    }
                    ModellChangen.prior();
                }
                if (reached) undoCurrent();
            } else if (mode == 2) {
                undoCurrent();
            }
        }
    } catch (const std::exception&) {
        result = -1;
    }
    try {
        ModellChangen.refresh();
        DefaultDatabase.connect();
        OpenAllIntrb();
        UnfreezePage(idRelations);
    } catch (const std::exception&) {
        result = -1;
    }
    return result;
}

void TIbMasterDM::showLogScript(bool undo) {
    FreezePage(idRelations);
    DefaultDatabase.disconnect();
    try {
        db::StatementList lines = undo ? BuildUndoScript(ModellChangen) : BuildUpdateScript(ModellChangen);
        if (Dialogs) Dialogs->EditSql(lines);
    } catch (...) {
        DefaultDatabase.connect();
        OpenAllIntrb();
        UnfreezePage(idRelations);
        throw;
    }
    ModellChangen.refresh();
    DefaultDatabase.connect();
    OpenAllIntrb();
    UnfreezePage(idRelations);
}

void TIbMasterDM::GenerateUpdateScript() { showLogScript(false); }
void TIbMasterDM::GenerateUndoScript() { showLogScript(true); }

void TIbMasterDM::ClearUndos() {
    ModellChangen.first();
    while (!ModellChangen.isEmpty()) ModellChangen.remove();
}

}  // namespace app
