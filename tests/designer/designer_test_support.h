#pragma once
// Shared by the relation designer tests: a scripted dialog double and short ways to fill the model.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "db/value.h"
#include "designer/designer_dialogs.h"
#include "memtable/table.h"

namespace designertest {

// Answers as a user would and keeps every text it was shown.
class ScriptedDialogs : public designer::DesignerDialogs {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool Confirm(const std::string& text) override {
        messages.push_back(text);
        return answer;
    }
    std::vector<std::string> messages;
    bool answer = true;
};

using Values = std::initializer_list<std::pair<const char*, db::Value>>;

// Appends a row with the values and posts it.
inline void add(memtable::Table& table, Values values) {
    table.append();
    for (const auto& [field, value] : values) table.setValue(field, value);
    table.post();
}

// Sets the values on the current row and posts.
inline void change(memtable::Table& table, Values values) {
    table.edit();
    for (const auto& [field, value] : values) table.setValue(field, value);
    table.post();
}

// The visible rows' values of one field, joined by blanks ("-" for NULL).
inline std::string column(const memtable::Table& t, const char* field) {
    std::string out;
    const int f = t.fieldIndex(field);
    for (size_t r = 0; r < t.rowCount(); ++r) {
        const db::Value v = t.value(r, f);
        out += (r ? " " : "") + (v.isNull() ? std::string("-") : v.asString());
    }
    return out;
}

}  // namespace designertest
