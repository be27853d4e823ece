#pragma once
// The rows that a DataSet or a RowCursor holds: raw message buffers as the statement's cursor
// returned them, decoded when a field is asked for.
//
// Contracts:
// - Rows are laid out like the rows of one statement (the layout), which the store does not own:
//   its owner keeps it alive while rows are read, and resets the store before it lets it go.
// - A blob field's text is read through the layout statement when it is first asked for, and is
//   then kept with its row. A blob written here (a posted edit) is kept the same way; its row then
//   holds no blob id.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/value.h"

namespace db {

class Statement;

class RowStore {
public:
    // No rows, laid out like layout's rows from now on (nullptr: none).
    void reset(const Statement* layout);
    void clear();    // no rows; the layout stays
    void release();  // no rows, and the memory they took given back

    size_t size() const { return count_; }
    const unsigned char* data(size_t row) const { return bytes_.data() + row * length_; }

    void append(const unsigned char* message);  // a copy of a row buffer of the layout
    void insertNull(size_t before);            // a row whose every field is NULL
    void erase(size_t row);

    Value value(size_t row, int column) const;  // blobs read on first use, then kept
    bool isNull(size_t row, int column) const;  // without reading a blob
    void set(size_t row, int column, const Value& value);

private:
    using BlobTexts = std::map<int, std::string>;

    const Statement* layout_ = nullptr;  // Not owned.
    size_t length_ = 0;
    size_t count_ = 0;
    std::vector<unsigned char> bytes_;
    // Per row: its blob texts by column, created on first use.
    mutable std::vector<std::unique_ptr<BlobTexts>> blobs_;
};

}  // namespace db
