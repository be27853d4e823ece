#pragma once
// Aligned text tables for kestrel-admin's listings.
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace admin {

// Rows of cells printed with aligned columns, for the catalog listings. Empty cells at a row's end
// leave no blanks, and a row's last cell (often a long source text) does not widen its column.
class TextTable {
public:
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    void print(std::ostream& out, const std::string& indent) const;
    bool empty() const { return rows_.empty(); }

private:
    static size_t filled(const std::vector<std::string>& row);

    std::vector<std::vector<std::string>> rows_;
};

// "  Title:" and the table indented below it, or "  Title: none".
void printSection(std::ostream& out, const char* title, const TextTable& table);

}  // namespace admin
