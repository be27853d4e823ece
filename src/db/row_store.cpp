/*
 * Keeps rows as fixed-length byte buffers laid end to end in one vector, with a parallel per-row
 * slot for blob texts. insertNull and erase change both vectors together so they keep one entry
 * per row. Non-blob fields are decoded from the bytes on each call. Blob texts are read once
 * through the layout and then cached, and set() caches written blobs the same way.
 */
#include "db/row_store.h"

#include "db/statement.h"

namespace db {

void RowStore::reset(const Statement* layout) {
    clear();
    layout_ = layout;
    // Row r starts at r * length_. With no layout the length is 0.
    length_ = layout ? layout->rowLength() : 0;
}

void RowStore::clear() {
    bytes_.clear();
    blobs_.clear();
    count_ = 0;
}

void RowStore::release() {
    clear();
    bytes_.shrink_to_fit();
    blobs_.shrink_to_fit();
}

void RowStore::append(const unsigned char* message) {
    bytes_.insert(bytes_.end(), message, message + length_);
    blobs_.emplace_back();
    ++count_;
}

void RowStore::insertNull(size_t before) {
    bytes_.insert(bytes_.begin() + static_cast<std::ptrdiff_t>(before * length_), length_, 0);
    blobs_.emplace(blobs_.begin() + static_cast<std::ptrdiff_t>(before));
    ++count_;
    unsigned char* row = bytes_.data() + before * length_;
    // The zero fill is then overwritten column by column with a NULL Value, so NULL markers come
    // from encodeField.
    for (const Column& c : layout_->columns()) encodeField(c, row, Value(), {});
}

void RowStore::erase(size_t row) {
    const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(row * length_);
    bytes_.erase(first, first + static_cast<std::ptrdiff_t>(length_));
    blobs_.erase(blobs_.begin() + static_cast<std::ptrdiff_t>(row));
    --count_;
}

Value RowStore::value(size_t row, int column) const {
    const unsigned char* message = data(row);
    if (!layout_->columns()[static_cast<size_t>(column)].isBlob()) return layout_->decode(message, column);
    std::unique_ptr<BlobTexts>& texts = blobs_[row];
    // A cached text, read earlier or written by set(), wins over the bytes.
    if (texts) {
        auto it = texts->find(column);
        if (it != texts->end()) return Value(it->second);
    }
    if (layout_->isNull(message, column)) return {};
    std::string text = layout_->readBlob(message, column);
    if (!texts) texts = std::make_unique<BlobTexts>();
    return Value((*texts)[column] = std::move(text));
}

bool RowStore::isNull(size_t row, int column) const {
    const BlobTexts* texts = blobs_[row].get();
    // A cached blob text means non-NULL, so the blob need not be read to answer.
    if (texts && texts->count(column)) return false;
    return layout_->isNull(data(row), column);
}

void RowStore::set(size_t row, int column, const Value& value) {
    const Column& c = layout_->columns()[static_cast<size_t>(column)];
    encodeField(c, bytes_.data() + row * length_, value, {});
    if (!c.isBlob()) return;
    std::unique_ptr<BlobTexts>& texts = blobs_[row];
    // A NULL blob drops the cached text, so value() falls back to the bytes encodeField just
    // wrote.
    if (value.isNull()) {
        if (texts) texts->erase(column);
    } else {
        if (!texts) texts = std::make_unique<BlobTexts>();
        (*texts)[column] = value.asString();
    }
}

}  // namespace db
