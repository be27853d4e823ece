#include "app/change_log.h"

#include <algorithm>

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

actions::StatementList BuildUpdateScript(db::DataSet& changes) {
    actions::StatementList script;
    const int col = changes.columnIndex("NEWSQL");
    eachRecord(changes, false, [&](size_t row) {
        const std::string text = changes.value(row, col).asString();
        if (text.empty()) return;
        script.append(actions::StatementList::fromText(text));
    });
    return script;
}

actions::StatementList BuildUndoScript(db::DataSet& changes) {
    actions::StatementList script;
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

}  // namespace app
