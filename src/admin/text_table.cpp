/*
 * Prints rows of cells as aligned columns in two passes after dropping each row's trailing empty
 * cells. The first pass finds each column's widest cell, leaving out the row's last cell. The
 * second pads every cell but the last to that width plus two spaces.
 */
#include "admin/text_table.h"

#include <algorithm>
#include <ostream>

namespace admin {

void TextTable::print(std::ostream& out, const std::string& indent) const {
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
            // With a column width of 5, a cell "ab" is followed by 5 spaces.
            if (c + 1 < last) line += std::string(std::max(width[c], row[c].size()) - row[c].size() + 2, ' ');
        }
        out << line << "\n";
    }
}

size_t TextTable::filled(const std::vector<std::string>& row) {
    size_t n = row.size();
    while (n > 0 && row[n - 1].empty()) --n;
    return n;
}

void printSection(std::ostream& out, const char* title, const TextTable& table) {
    out << "  " << title << ":";
    if (table.empty()) {
        out << " none\n";
        return;
    }
    out << "\n";
    table.print(out, "    ");
}

}  // namespace admin
