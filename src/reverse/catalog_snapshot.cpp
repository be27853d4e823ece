/*
 * Reads a Firebird database's catalog into a CatalogSnapshot, with every query inside one
 * concurrency transaction. ReadCatalogSnapshot records the dialect, opens the transaction and runs
 * a Reader, whose steps query the RDB$ system tables in a fixed order and fill the snapshot's
 * lists and maps. Every query goes through Rows, which decodes values straight from the
 * statement's row buffer and passes text through a Utf8Text converter. That converter turns
 * catalog bytes that are not UTF-8 into UTF-8, decoding them from the database's default character
 * set or writing U+FFFD. Later steps join their rows to entries built by earlier steps, through
 * name-to-position maps, and drop rows that name entries which were filtered out.
 */
#include "reverse/catalog_snapshot.h"

#include <ibase.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "db/connection.h"
#include "db/sql_names.h"
#include "db/statement.h"
#include "db/transaction.h"

namespace reverse {

namespace {

namespace codes = catalog::codes;
using Snapshot = CatalogSnapshot;

// The length of the UTF-8 sequence at text[i], 0 where none starts there (a stray byte, a cut or
// overlong sequence, a surrogate, a code point beyond U+10FFFF).
size_t utf8SequenceAt(std::string_view text, size_t i) {
    // Reads bytes as unsigned so the range tests below compare values 0x00-0xFF rather than signed
    // chars.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    // Precondition: i < text.size(); both callers only pass such an i.
    const unsigned char b = byte(i);
    if (b < 0x80) return 1;
    size_t n;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    // Lead bytes 0xC0 and 0xC1 fall to the else branch, since they could only start overlong
    // two-byte forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        // After E0, a second byte below A0 would encode a code point under U+0800 in three bytes
        // (overlong); after ED, one above 9F would give U+D800-U+DFFF, the surrogates.
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        // After F0, a second byte below 90 would be an overlong form of a code point under
        // U+10000; after F4, one above 8F passes U+10FFFF: F4 90 80 80 would be U+110000.
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length test comes first, so a sequence cut off at the end of the text is rejected before
    // any byte past the end is read.
    if (text.size() - i < n || byte(i + 1) < low || byte(i + 1) > high) return 0;
    // Bytes three and four need only be continuation bytes; the narrower range of the second byte
    // has already excluded the bad code points.
    for (size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

// Walks the text one sequence at a time; the empty string counts as valid.
bool isUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8SequenceAt(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The name iconv knows a Firebird character set by; empty where there is none to decode with
// (NONE, OCTETS, ASCII, the Unicode sets, sets iconv lacks).
std::string iconvName(std::string_view charSet) {
    // Sets whose iconv name follows no prefix rule; these are matched by exact name first.
    static const std::pair<std::string_view, const char*> named[] = {
        {"KOI8R", "KOI8-R"},   {"KOI8U", "KOI8-U"}, {"SJIS_0208", "SHIFT_JIS"}, {"EUCJ_0208", "EUC-JP"},
        {"BIG_5", "BIG5"},     {"GB_2312", "GB2312"}, {"KSC_5601", "EUC-KR"},  {"GBK", "GBK"},
        {"GB18030", "GB18030"}, {"CP943C", "IBM943"}, {"TIS620", "TIS-620"}};
    for (const auto& [fb, name] : named)
        if (charSet == fb) return name;
    // Prefix rules that need only digits after the prefix: WIN1251 gives CP1251, DOS866 gives
    // CP866 and ISO8859_1 gives ISO-8859-1, while a bare WIN, or WIN followed by letters, matches
    // no rule.
    for (const auto& [prefix, name] : {std::pair<std::string_view, std::string_view>{"WIN", "CP"}, {"DOS", "CP"},
                                       {"ISO8859_", "ISO-8859-"}}) {
        // std::min keeps substr in range when the name is shorter than the prefix; the starts_with
        // test then rejects that name.
        const std::string_view rest = charSet.substr(std::min(prefix.size(), charSet.size()));
        if (charSet.starts_with(prefix) && !rest.empty() &&
            std::all_of(rest.begin(), rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            return std::string(name) + std::string(rest);
    }
    // An empty name tells Utf8Text to open no decoder.
    return {};
}

// Catalog text as UTF-8. The connection reads in UTF8, so the server converts text kept with a
// character set; but the columns kept without one (RDB$EXCEPTIONS.RDB$MESSAGE, entry points, module
// and file names) hold the bytes of whichever client wrote them, and a catalog restored from an old
// server may hold such bytes anywhere. Text that is not valid UTF-8 is read in the database's default
// character set; a byte that set does not decode, or any stray byte where there is no set to decode
// with (NONE, UTF8, ...), becomes U+FFFD: the script is valid UTF-8 throughout.
class Utf8Text {
public:
    explicit Utf8Text(std::string_view databaseCharSet) {
        const std::string name = iconvName(databaseCharSet);
        // iconv_open reports failure as (iconv_t)-1, the same value as kNone, so a set iconv
        // cannot open leaves this object replacing bad bytes instead of decoding them.
        if (!name.empty()) decoder_ = iconv_open("UTF-8", name.c_str());
    }
    ~Utf8Text() {
        // Closes only a descriptor that iconv_open actually returned.
        if (decoder_ != kNone) iconv_close(decoder_);
    }
    // Copying is deleted so that two objects never close the same iconv descriptor.
    Utf8Text(const Utf8Text&) = delete;
    Utf8Text& operator=(const Utf8Text&) = delete;

    std::string operator()(std::string text) const {
        // Valid UTF-8 passes through unchanged, so text the server has already converted is never
        // decoded a second time.
        if (isUtf8(text)) return text;
        return decoder_ != kNone ? decoded(text) : withReplacements(text);
    }

private:
    // The failure value of iconv_open, used here to mean "no decoder".
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

    std::string decoded(const std::string& text) const {
        // Resets the conversion state left by an earlier call, since one descriptor serves every
        // text this object converts.
        iconv(decoder_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        // Four output bytes per input byte, plus slack, covers one UTF-8 character for each input
        // byte. If a pass still fills the buffer, iconv fails with E2BIG, and the loop appends
        // what was converted and goes round again.
        std::string buffer(text.size() * 4 + 16, '\0');
        // iconv takes a non-const input pointer, which it advances through the text.
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        while (inLeft > 0) {
            char* to = buffer.data();
            size_t toLeft = buffer.size();
            const size_t r = iconv(decoder_, &in, &inLeft, &to, &toLeft);
            // Appends whatever this pass converted, including the part converted before a failure.
            out.append(buffer.data(), buffer.size() - toLeft);
            // On E2BIG the loop repeats with in and inLeft already advanced. Any other failure,
            // such as EILSEQ or EINVAL, stops at the offending byte, which is replaced and stepped
            // over.
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                // A byte the set does not map (or a sequence cut short): skip it.
                out += kReplacement;
                ++in;
                --inLeft;
                // Clears any shift state so decoding resumes cleanly after the skipped byte.
                iconv(decoder_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

    // Used when there is no decoder: it keeps each valid UTF-8 sequence and replaces each stray
    // byte on its own, so C3 41 becomes U+FFFD followed by A.
    static std::string withReplacements(const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size();) {
            const size_t n = utf8SequenceAt(text, i);
            if (n == 0) {
                out += kReplacement;
                ++i;
            } else {
                out.append(text, i, n);
                i += n;
            }
        }
        return out;
    }

    // Stays kNone unless the constructor opened a decoder for the database's character set.
    iconv_t decoder_ = kNone;
};

// One query over the catalog, read row by row; NULL reads as the given fallback. Names and small
// numbers are taken straight from the row buffer: a large catalog has hundreds of thousands of rows.
class Rows {
public:
    // utf8: how text that is not UTF-8 is read (none: as it is).
    Rows(db::Connection& c, db::Transaction& t, const Utf8Text* utf8, const std::string& sql)
        : st_(c, sql, &t, false), utf8_(utf8) {
        // The statement is opened in the constructor, so a Rows is ready for next() as soon as it
        // exists.
        st_.open();
    }
    // Loads the next row into the row buffer; every read loop here stops at the first false.
    bool next() { return st_.fetch(); }
    bool null(int col) const { return st_.isNull(st_.rowBuffer(), col); }

    std::string text(int col) const {
        std::string s = rawText(col);
        // With no converter the bytes come back as read; readDatabase relies on this to read the
        // character set name before any converter exists.
        return utf8_ ? (*utf8_)(std::move(s)) : s;
    }

    // Scale-0 SMALLINT, INTEGER and BIGINT columns are copied straight out of the buffer; any
    // other type or scale goes through the statement's general value conversion.
    std::int64_t big(int col, std::int64_t ifNull = 0) const {
        if (null(col)) return ifNull;
        const db::Column& c = st_.columns()[static_cast<size_t>(col)];
        const unsigned char* p = st_.rowBuffer() + c.offset;
        if (c.scale == 0) {
            if (c.type == SQL_SHORT) return load<std::int16_t>(p);
            if (c.type == SQL_LONG) return load<std::int32_t>(p);
            if (c.type == SQL_INT64) return load<std::int64_t>(p);
        }
        return st_.value(col).asInt();
    }
    // Narrows to int, for flags, ids, positions and type codes.
    int number(int col, int ifNull = 0) const { return static_cast<int>(big(col, ifNull)); }
    // A 64-bit number the query casts to text: a dialect 1 statement would hand it over as a double.
    std::int64_t bigFromText(int col, std::int64_t ifNull = 0) const {
        // NULL gives ifNull; any other value is parsed with std::stoll, which throws on text that
        // is not a number.
        return null(col) ? ifNull : std::stoll(text(col));
    }

private:
    std::string rawText(int col) const {
        // NULL reads as empty text, so callers of text() cannot tell NULL from an empty string.
        if (null(col)) return {};
        const db::Column& c = st_.columns()[static_cast<size_t>(col)];
        const char* p = reinterpret_cast<const char*>(st_.rowBuffer() + c.offset);
        // CHAR values come padded with spaces to the full column length; EMPLOYEE in a CHAR(31)
        // column is cut back to its eight letters.
        if (c.type == SQL_TEXT) {
            size_t n = c.length;
            while (n > 0 && p[n - 1] == ' ') --n;
            return std::string(p, n);
        }
        // VARCHAR holds a 16-bit length followed by the bytes; memcpy reads the length whatever
        // its alignment.
        if (c.type == SQL_VARYING) {
            std::uint16_t n;
            std::memcpy(&n, p, sizeof n);
            return std::string(p + sizeof n, n);
        }
        return st_.value(col).asString();  // blobs
    }

    // Uses memcpy rather than a pointer cast, so a value at an unaligned buffer offset is read
    // without undefined behaviour.
    template <class T>
    static T load(const unsigned char* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    db::Statement st_;
    const Utf8Text* utf8_;  // Not owned.
};

// Strips leading and trailing whitespace of any kind (spaces, tabs, CR, LF), which is how sources
// and expressions are stored in the snapshot.
std::string trimmed(std::string_view s) {
    const auto notSpace = [](char c) { return !std::isspace(static_cast<unsigned char>(c)); };
    auto b = std::find_if(s.begin(), s.end(), notSpace);
    auto e = std::find_if(s.rbegin(), s.rend(), notSpace).base();
    // When every character is whitespace, e lands before b, hence the test and the empty result.
    return b < e ? std::string(b, e) : std::string();
}

// The six type columns from first on: RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE, RDB$FIELD_LENGTH,
// RDB$CHARACTER_LENGTH, RDB$FIELD_PRECISION, RDB$FIELD_SCALE; then the character set's column.
codes::FieldTypeInfo typeColumns(const Rows& r, int first, int charSetColumn) {
    codes::FieldTypeInfo t;
    t.type = r.number(first);
    t.subType = r.number(first + 1);
    t.length = r.number(first + 2);
    t.characterLength = r.number(first + 3);
    t.precision = r.number(first + 4);
    t.scale = r.number(first + 5);
    // A NULL character set reads as -1, which keeps it apart from set id 0.
    t.charSetId = r.number(charSetColumn, -1);
    return t;
}

template <class T>
void sortByName(std::vector<T>& list) {
    // std::sort is not stable, so entries with equal names may end up in any order.
    std::sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.name < b.name; });
}

// Positions of named entries of a list, for joining the rows of the next query.
template <class T>
std::unordered_map<std::string, size_t> positions(const std::vector<T>& list) {
    std::unordered_map<std::string, size_t> out;
    // emplace keeps the first position when a name repeats.
    for (size_t i = 0; i < list.size(); ++i) out.emplace(list[i].name, i);
    return out;
}

class Reader {
public:
    Reader(db::Connection& c, Snapshot& s) : connection_(c), s_(s) {}

    // The order matters. Character set names come first because readDatabase looks up the default
    // set's id among them and only then builds the converter that later steps use. Relations come
    // before constraints and indices, which look relations up through relationAt_, and before view
    // dependencies, which are read only when some relation is a view.
    void read(db::Transaction& tx) {
        readCharacterSets(tx);
        readDatabase(tx);
        readFields(tx);
        readRelations(tx);
        readConstraints(tx);
        readIndices(tx);
        readTriggers(tx);
        readProcedures(tx);
        readFunctions(tx);
        readPackages(tx);
        readGenerators(tx);
        readExceptions(tx);
        readFilters(tx);
        readRoles(tx);
        readPrivileges(tx);
        readViewDependencies(tx);
    }

private:
    void readCharacterSets(db::Transaction& tx) {
        // utf8_ is still null here, so these names are read as their bytes stand.
        Rows cs(connection_, tx, utf8_.get(), "SELECT RDB$CHARACTER_SET_ID, RDB$CHARACTER_SET_NAME FROM RDB$CHARACTER_SETS");
        while (cs.next()) s_.charSetNames[cs.number(0)] = cs.text(1);
        Rows co(connection_, tx, utf8_.get(), "SELECT RDB$CHARACTER_SET_ID, RDB$COLLATION_ID, RDB$COLLATION_NAME FROM RDB$COLLATIONS");
        while (co.next()) s_.collationNames[{co.number(0), co.number(1)}] = co.text(2);
    }

    void readDatabase(db::Transaction& tx) {
        Rows r(connection_, tx, nullptr, "SELECT RDB$CHARACTER_SET_NAME, RDB$DESCRIPTION FROM RDB$DATABASE");
        // RDB$DATABASE holds one row; without it the name stays empty and the converter gets no
        // decoder.
        const bool row = r.next();
        const std::string name = row ? r.text(0) : std::string();
        // Takes the id of the set with that name; the last match wins, and databaseCharSet keeps
        // its default when nothing matches.
        for (const auto& [id, n] : s_.charSetNames)
            if (n == name) s_.databaseCharSet = id;
        utf8_ = std::make_unique<Utf8Text>(name);
        // This Rows was built without a converter, so the description is converted here, once the
        // converter exists.
        if (row) s_.databaseDescription = (*utf8_)(r.text(1));
    }

    void readFields(db::Transaction& tx) {
        Rows r(connection_, tx, utf8_.get(),
               "SELECT RDB$FIELD_NAME, RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE, RDB$FIELD_LENGTH, RDB$CHARACTER_LENGTH,"
               " RDB$FIELD_PRECISION, RDB$FIELD_SCALE, RDB$SEGMENT_LENGTH, RDB$CHARACTER_SET_ID, RDB$COLLATION_ID,"
               " RDB$NULL_FLAG, RDB$DEFAULT_SOURCE, RDB$VALIDATION_SOURCE, RDB$COMPUTED_SOURCE, RDB$DESCRIPTION,"
               " RDB$SYSTEM_FLAG, RDB$DIMENSIONS FROM RDB$FIELDS");
        // Positions in s_.fields of the domains that have dimensions; only whether there are any
        // is used, to skip the dimensions query.
        std::vector<size_t> withDimensions;
        while (r.next()) {
            Snapshot::Field f;
            f.name = r.text(0);
            // Type columns 1-6, with the character set at column 8; the segment length at column 7
            // sits between them.
            f.type = typeColumns(r, 1, 8);
            f.type.segmentLength = r.number(7);
            // -1 means no collation, as with the character set id.
            f.collationId = r.number(9, -1);
            f.notNull = r.number(10) == 1;
            f.defaultSource = trimmed(r.text(11));
            f.validationSource = trimmed(r.text(12));
            f.computedSource = trimmed(r.text(13));
            f.description = r.text(14);
            f.system = r.number(15) != 0;
            if (r.number(16) > 0) withDimensions.push_back(s_.fields.size());
            s_.fields.push_back(std::move(f));
        }
        if (withDimensions.empty()) return;
        const auto fieldAt = positions(s_.fields);
        Rows d(connection_, tx, utf8_.get(),
               "SELECT RDB$FIELD_NAME, RDB$DIMENSION, RDB$LOWER_BOUND, RDB$UPPER_BOUND FROM RDB$FIELD_DIMENSIONS");
        // Bounds per field name, with the inner map keyed by dimension number so that the bounds
        // come out in dimension order whatever order the rows arrive in.
        std::map<std::string, std::map<int, std::pair<std::int64_t, std::int64_t>>> bounds;
        while (d.next()) bounds[d.text(0)][d.number(1)] = {d.big(2, 1), d.big(3)};
        for (const auto& [name, dims] : bounds) {
            const auto it = fieldAt.find(name);
            // Dimension rows for a name that is not among the fields are dropped.
            if (it == fieldAt.end()) continue;
            for (const auto& [dim, b] : dims) s_.fields[it->second].type.bounds.push_back(b);
        }
    }

    void readRelations(db::Transaction& tx) {
        // Only relations whose system flag is 0 or NULL are read.
        Rows r(connection_, tx, utf8_.get(),
               "SELECT RDB$RELATION_NAME, RDB$RELATION_TYPE, CASE WHEN RDB$VIEW_BLR IS NULL THEN 0 ELSE 1 END, RDB$VIEW_SOURCE,"
               " RDB$EXTERNAL_FILE, RDB$DESCRIPTION FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        while (r.next()) {
            Snapshot::Relation rel;
            rel.name = r.text(0);
            rel.type = r.number(1);
            // When RDB$RELATION_TYPE is NULL, the relation counts as a view if it has view BLR;
            // column 2 reports that as 0 or 1.
            rel.view = rel.type == codes::relation::View || (r.null(1) && r.big(2) != 0);
            rel.viewSource = trimmed(r.text(3));
            rel.externalFile = r.text(4);
            rel.description = r.text(5);
            s_.relations.push_back(std::move(rel));
        }
        // Sorting before building relationAt_ keeps the positions correct; nothing is appended to
        // s_.relations afterwards, so the pointers that relation() returns stay valid.
        sortByName(s_.relations);
        relationAt_ = positions(s_.relations);

        Rows f(connection_, tx, utf8_.get(),
               "SELECT RDB$RELATION_NAME, RDB$FIELD_NAME, RDB$FIELD_SOURCE, RDB$FIELD_POSITION, RDB$NULL_FLAG,"
               " RDB$DEFAULT_SOURCE, RDB$COLLATION_ID, RDB$DESCRIPTION, RDB$IDENTITY_TYPE, RDB$GENERATOR_NAME"
               " FROM RDB$RELATION_FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        // The rows come grouped by relation, mostly: the last relation is looked up once.
        std::string lastName;
        // Null while the current relation is not among those read above, so that relation's field
        // rows are skipped.
        Snapshot::Relation* rel = nullptr;
        while (f.next()) {
            std::string name = f.text(0);
            if (name != lastName) {
                rel = relation(name);
                lastName = std::move(name);
            }
            if (!rel) continue;
            Snapshot::Column c;
            c.name = f.text(1);
            c.source = f.text(2);
            c.position = f.number(3);
            c.notNull = f.number(4) == 1;
            c.defaultSource = trimmed(f.text(5));
            c.collationId = f.number(6, -1);
            c.description = f.text(7);
            c.identityType = f.number(8, -1);
            c.generator = f.text(9);
            rel->columns.push_back(std::move(c));
        }
        // Puts columns in RDB$FIELD_POSITION order, with ties broken by name; a NULL position
        // reads as 0 and so ties with position 0.
        for (auto& rel : s_.relations)
            std::sort(rel.columns.begin(), rel.columns.end(), [](const Snapshot::Column& a, const Snapshot::Column& b) {
                return a.position != b.position ? a.position < b.position : a.name < b.name;
            });
    }

    void readConstraints(db::Transaction& tx) {
        Rows r(connection_, tx, utf8_.get(),
               "SELECT RDB$CONSTRAINT_NAME, RDB$CONSTRAINT_TYPE, RDB$RELATION_NAME, RDB$INDEX_NAME"
               " FROM RDB$RELATION_CONSTRAINTS");
        while (r.next()) {
            Snapshot::Constraint c;
            c.relation = r.text(2);
            // Constraints on relations that were not read are skipped; the relation is read first
            // so the other columns are read only for kept rows.
            if (!relation(c.relation)) continue;
            c.name = r.text(0);
            c.type = r.text(1);
            c.index = r.text(3);
            s_.constraints.push_back(std::move(c));
        }
        // Built after the list is complete, so the positions stay valid for the lookups below.
        const auto constraintAt = positions(s_.constraints);
        auto constraint = [&](const std::string& name) -> Snapshot::Constraint* {
            const auto it = constraintAt.find(name);
            return it == constraintAt.end() ? nullptr : &s_.constraints[it->second];
        };
        Rows ref(connection_, tx, utf8_.get(), "SELECT RDB$CONSTRAINT_NAME, RDB$UPDATE_RULE, RDB$DELETE_RULE FROM RDB$REF_CONSTRAINTS");
        while (ref.next()) {
            // Rules whose constraint was skipped are ignored.
            if (Snapshot::Constraint* c = constraint(ref.text(0))) {
                c->updateRule = ref.text(1);
                c->deleteRule = ref.text(2);
            }
        }
        Rows check(connection_, tx, utf8_.get(), "SELECT RDB$CONSTRAINT_NAME, RDB$TRIGGER_NAME FROM RDB$CHECK_CONSTRAINTS");
        while (check.next())
            if (Snapshot::Constraint* c = constraint(check.text(0))) c->triggers.push_back(check.text(1));
    }

    void readIndices(db::Transaction& tx) {
        Rows r(connection_, tx, utf8_.get(),
               "SELECT RDB$INDEX_NAME, RDB$RELATION_NAME, RDB$UNIQUE_FLAG, RDB$INDEX_TYPE, RDB$INDEX_INACTIVE,"
               " RDB$FOREIGN_KEY, RDB$EXPRESSION_SOURCE, RDB$DESCRIPTION FROM RDB$INDICES"
               " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        while (r.next()) {
            Snapshot::Index ix;
            ix.relation = r.text(1);
            // Indices on relations that were not read are skipped.
            if (!relation(ix.relation)) continue;
            ix.name = r.text(0);
            ix.unique = r.number(2) == 1;
            // Index type 1 marks a descending index; NULL reads as 0, an ascending one.
            ix.descending = r.number(3) == 1;
            ix.inactive = r.number(4) == 1;
            ix.foreignKey = r.text(5);
            ix.expression = trimmed(r.text(6));
            ix.description = r.text(7);
            s_.indices.push_back(std::move(ix));
        }
        const auto indexAt = positions(s_.indices);
        Rows s(connection_, tx, utf8_.get(), "SELECT RDB$INDEX_NAME, RDB$FIELD_NAME, RDB$FIELD_POSITION FROM RDB$INDEX_SEGMENTS");
        // Segment lists run parallel to s_.indices and are gathered as (position, field) pairs, so
        // sorting them puts the fields in position order.
        std::vector<std::vector<std::pair<int, std::string>>> segments(s_.indices.size());
        std::string lastName;
        // segments.size() stands for "no index", so segments of unknown indices are dropped; it
        // also covers a first row whose name equals the empty lastName.
        size_t at = segments.size();
        while (s.next()) {
            std::string name = s.text(0);
            if (name != lastName) {
                const auto it = indexAt.find(name);
                at = it == indexAt.end() ? segments.size() : it->second;
                lastName = std::move(name);
            }
            if (at < segments.size()) segments[at].emplace_back(s.number(2), s.text(1));
        }
        for (size_t i = 0; i < s_.indices.size(); ++i) {
            // Pairs sort by position, then by field name where positions tie.
            std::sort(segments[i].begin(), segments[i].end());
            for (auto& [position, fieldName] : segments[i]) s_.indices[i].segments.push_back(std::move(fieldName));
        }
    }

    void readTriggers(db::Transaction& tx) {
        // User triggers (flag 0) and the triggers that carry check constraints (flag 3).
        Rows r(connection_, tx, utf8_.get(),
               "SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_SEQUENCE,"
               " CAST(RDB$TRIGGER_TYPE AS VARCHAR(21)),"
               " RDB$TRIGGER_SOURCE, RDB$TRIGGER_INACTIVE, RDB$SYSTEM_FLAG, RDB$DESCRIPTION, RDB$ENGINE_NAME,"
               " RDB$ENTRYPOINT FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) IN (0, 3)");
        while (r.next()) {
            Snapshot::Trigger t;
            t.name = r.text(0);
            t.relation = r.text(1);
            t.sequence = r.number(2);
            // RDB$TRIGGER_TYPE is a 64-bit code, read through its text form; VARCHAR(21) holds any
            // signed 64-bit value.
            t.type = r.bigFromText(3);
            t.source = trimmed(r.text(4));
            t.inactive = r.number(5) == 1;
            t.description = r.text(7);
            t.engine = r.text(8);
            t.entryPoint = r.text(9);
            // A check-constraint trigger keeps only its source, keyed by the trigger name that
            // readConstraints records for the constraint; it is not listed among the triggers.
            if (r.number(6) == 3) {
                s_.checkSources.emplace(t.name, std::move(t.source));
                continue;
            }
            s_.triggers.push_back(std::move(t));
        }
    }

    // Reads eleven consecutive columns starting at first; the parameter queries in readProcedures
    // and readFunctions both lay out their columns in this order.
    static Snapshot::Parameter readParameter(const Rows& r, int first) {
        Snapshot::Parameter p;
        p.name = r.text(first);
        p.number = r.number(first + 1);
        p.direction = r.number(first + 2);
        p.source = r.text(first + 3);
        p.description = r.text(first + 4);
        p.defaultSource = trimmed(r.text(first + 5));
        p.collationId = r.number(first + 6, -1);
        p.notNull = r.number(first + 7) == 1;
        p.mechanism = r.number(first + 8);
        p.fieldName = r.text(first + 9);
        p.relationName = r.text(first + 10);
        return p;
    }

    // Orders parameters by their declared number.
    static bool byNumber(const Snapshot::Parameter& x, const Snapshot::Parameter& y) { return x.number < y.number; }

    void readProcedures(db::Transaction& tx) {
        // Packaged procedures are left out here, and the parameter query below leaves out their
        // parameters too.
        Rows r(connection_, tx, utf8_.get(),
               "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE, RDB$DESCRIPTION, RDB$PROCEDURE_TYPE,"
               " RDB$ENGINE_NAME, RDB$ENTRYPOINT FROM RDB$PROCEDURES"
               " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL");
        while (r.next()) {
            Snapshot::Procedure p;
            p.name = r.text(0);
            p.source = trimmed(r.text(1));
            p.description = r.text(2);
            p.type = r.number(3);
            p.engine = r.text(4);
            p.entryPoint = r.text(5);
            s_.procedures.push_back(std::move(p));
        }
        sortByName(s_.procedures);
        const auto procedureAt = positions(s_.procedures);
        Rows a(connection_, tx, utf8_.get(),
               "SELECT RDB$PROCEDURE_NAME, RDB$PARAMETER_NAME, RDB$PARAMETER_NUMBER, RDB$PARAMETER_TYPE,"
               " RDB$FIELD_SOURCE, RDB$DESCRIPTION, RDB$DEFAULT_SOURCE, RDB$COLLATION_ID, RDB$NULL_FLAG,"
               " RDB$PARAMETER_MECHANISM, RDB$FIELD_NAME, RDB$RELATION_NAME FROM RDB$PROCEDURE_PARAMETERS"
               " WHERE RDB$PACKAGE_NAME IS NULL");
        while (a.next()) {
            const auto it = procedureAt.find(a.text(0));
            // Parameters of procedures that were not read are dropped.
            if (it == procedureAt.end()) continue;
            Snapshot::Parameter p = readParameter(a, 1);
            // Direction 0 marks an input; every other value goes to the outputs.
            Snapshot::Procedure& proc = s_.procedures[it->second];
            (p.direction == 0 ? proc.inputs : proc.outputs).push_back(std::move(p));
        }
        for (auto& p : s_.procedures) {
            std::sort(p.inputs.begin(), p.inputs.end(), byNumber);
            std::sort(p.outputs.begin(), p.outputs.end(), byNumber);
        }
    }

    void readFunctions(db::Transaction& tx) {
        Rows r(connection_, tx, utf8_.get(),
               "SELECT RDB$FUNCTION_NAME, RDB$MODULE_NAME, RDB$ENTRYPOINT, RDB$RETURN_ARGUMENT, RDB$DESCRIPTION,"
               " RDB$LEGACY_FLAG, RDB$FUNCTION_SOURCE, RDB$ENGINE_NAME, RDB$DETERMINISTIC_FLAG FROM RDB$FUNCTIONS"
               " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$PACKAGE_NAME IS NULL");
        while (r.next()) {
            Snapshot::Function f;
            f.name = r.text(0);
            f.module = r.text(1);
            f.entryPoint = r.text(2);
            f.returnArgument = r.number(3);
            f.description = r.text(4);
            f.legacy = r.number(5) == 1;
            f.source = trimmed(r.text(6));
            f.engine = r.text(7);
            f.deterministic = r.number(8) == 1;
            s_.functions.push_back(std::move(f));
        }
        // With no functions there are no arguments to attach, so the argument query is skipped.
        if (s_.functions.empty()) return;
        sortByName(s_.functions);
        const auto functionAt = positions(s_.functions);
        // Column 3 is a constant 0, which makes the layout match readParameter with the direction
        // always input; columns 12-19 are read only for legacy functions.
        Rows a(connection_, tx, utf8_.get(),
               "SELECT RDB$FUNCTION_NAME, RDB$ARGUMENT_NAME, RDB$ARGUMENT_POSITION, 0, RDB$FIELD_SOURCE,"
               " RDB$DESCRIPTION, RDB$DEFAULT_SOURCE, RDB$COLLATION_ID, RDB$NULL_FLAG, RDB$ARGUMENT_MECHANISM,"
               " RDB$FIELD_NAME, RDB$RELATION_NAME, RDB$MECHANISM, RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE,"
               " RDB$FIELD_LENGTH, RDB$CHARACTER_LENGTH, RDB$FIELD_PRECISION, RDB$FIELD_SCALE, RDB$CHARACTER_SET_ID"
               " FROM RDB$FUNCTION_ARGUMENTS WHERE RDB$PACKAGE_NAME IS NULL");
        while (a.next()) {
            const auto it = functionAt.find(a.text(0));
            if (it == functionAt.end()) continue;
            Snapshot::Function& f = s_.functions[it->second];
            // A legacy function's argument keeps its position, mechanism and full type description
            // instead of a parameter; columns 13-18 are the type and 19 is the character set.
            if (f.legacy) {
                Snapshot::UdfArgument u;
                u.position = a.number(2);
                u.mechanism = a.number(12);
                u.type = typeColumns(a, 13, 19);
                f.udfArguments.push_back(std::move(u));
                continue;
            }
            Snapshot::Parameter p = readParameter(a, 1);
            // The argument whose number equals RDB$RETURN_ARGUMENT becomes the result. With a
            // return argument of 0, the argument numbered 0 is the result and those numbered 1, 2
            // and so on are arguments.
            if (p.number == f.returnArgument) f.result = std::move(p);
            else f.arguments.push_back(std::move(p));
        }
        for (auto& f : s_.functions) {
            std::sort(f.udfArguments.begin(), f.udfArguments.end(),
                      [](const Snapshot::UdfArgument& x, const Snapshot::UdfArgument& y) { return x.position < y.position; });
            std::sort(f.arguments.begin(), f.arguments.end(), byNumber);
        }
    }

    void readPackages(db::Transaction& tx) {
        // The query already orders the packages by name, so there is no sort here; both sources
        // are trimmed.
        Rows r(connection_, tx, utf8_.get(),
               "SELECT RDB$PACKAGE_NAME, RDB$PACKAGE_HEADER_SOURCE, RDB$PACKAGE_BODY_SOURCE, RDB$DESCRIPTION"
               " FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$PACKAGE_NAME");
        while (r.next()) s_.packages.push_back({r.text(0), trimmed(r.text(1)), trimmed(r.text(2)), r.text(3)});
    }

    void readGenerators(db::Transaction& tx) {
        // Identity columns' generators (flag 6) are read too: the column carries their value.
        Rows r(connection_, tx, utf8_.get(),
               "SELECT RDB$GENERATOR_NAME, CAST(RDB$INITIAL_VALUE AS VARCHAR(21)), RDB$GENERATOR_INCREMENT,"
               " RDB$DESCRIPTION,"
               " RDB$SYSTEM_FLAG FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) IN (0, 6)"
               " ORDER BY RDB$GENERATOR_NAME");
        // Identity generators are kept apart and moved into identityGenerators at the end, once
        // their values have been read.
        std::vector<Snapshot::Generator> identity;
        while (r.next()) {
            // Built from the name, the description, the initial value, the increment (NULL counts
            // as 1) and 0, which serves as the current value until it is read below.
            Snapshot::Generator g{r.text(0), r.text(3), r.bigFromText(1), r.big(2, 1), 0};
            (r.number(4) == 6 ? identity : s_.generators).push_back(std::move(g));
        }
        // The current values, many generators per query.
        std::vector<Snapshot::Generator*> all;
        // The pointers are taken only after both lists are complete, so no reallocation can leave
        // them dangling.
        for (auto& g : s_.generators) all.push_back(&g);
        for (auto& g : identity) all.push_back(&g);
        // Up to 200 GEN_ID columns go into each SELECT; 450 generators take three queries, of 200,
        // 200 and 50 columns.
        constexpr size_t kBatch = 200;
        for (size_t from = 0; from < all.size(); from += kBatch) {
            const size_t to = std::min(all.size(), from + kBatch);
            std::string sql = "SELECT ";
            for (size_t i = from; i < to; ++i) {
                if (i > from) sql += ", ";
                // GEN_ID with an increment of 0 reads the value without changing it; names are
                // quoted for the connection's dialect.
                sql += "CAST(GEN_ID(" + db::quoteName(all[i]->name, s_.dialect) + ", 0) AS VARCHAR(21))";
            }
            sql += " FROM RDB$DATABASE";
            Rows v(connection_, tx, utf8_.get(), sql);
            // Without a row, the generators in this batch keep the value 0.
            if (!v.next()) continue;
            // Column i - from of the batch's row holds generator i.
            for (size_t i = from; i < to; ++i) all[i]->value = v.bigFromText(static_cast<int>(i - from));
        }
        // The identity generators are moved only now, after the pointers in all have been used.
        for (auto& g : identity) s_.identityGenerators.emplace(g.name, std::move(g));
    }

    void readExceptions(db::Transaction& tx) {
        // Ordered by name in the query; the message goes through the same conversion as every
        // other text column.
        Rows r(connection_, tx, utf8_.get(),
               "SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE, RDB$DESCRIPTION FROM RDB$EXCEPTIONS"
               " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$EXCEPTION_NAME");
        while (r.next()) s_.exceptions.push_back({r.text(0), r.text(1), r.text(2)});
    }

    void readFilters(db::Transaction& tx) {
        // The aggregate takes the name, entry point, module, description and the input and output
        // sub types, in that order.
        Rows r(connection_, tx, utf8_.get(),
               "SELECT RDB$FUNCTION_NAME, RDB$ENTRYPOINT, RDB$MODULE_NAME, RDB$DESCRIPTION, RDB$INPUT_SUB_TYPE,"
               " RDB$OUTPUT_SUB_TYPE FROM RDB$FILTERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
               " ORDER BY RDB$FUNCTION_NAME");
        while (r.next()) s_.filters.push_back({r.text(0), r.text(1), r.text(2), r.text(3), r.number(4), r.number(5)});
    }

    void readRoles(db::Transaction& tx) {
        // Ordered by name in the query.
        Rows r(connection_, tx, utf8_.get(),
               "SELECT RDB$ROLE_NAME, RDB$DESCRIPTION FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
               " ORDER BY RDB$ROLE_NAME");
        while (r.next()) s_.roles.push_back({r.text(0), r.text(1)});
    }

    void readPrivileges(db::Transaction& tx) {
        // A row is dropped only when all three conditions hold: the grantee is a user, it is its
        // own grantor, and no column is named.
        Rows r(connection_, tx, utf8_.get(),
               "SELECT RDB$USER, RDB$GRANTOR, RDB$PRIVILEGE, RDB$GRANT_OPTION, RDB$RELATION_NAME, RDB$FIELD_NAME,"
               " RDB$USER_TYPE, RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES"
               // What an object's owner holds on the whole of it comes with the object; a column
               // privilege that the owner granted to himself does not.
               " WHERE RDB$USER_TYPE <> " + std::to_string(codes::object::User) +
               " OR RDB$USER <> RDB$GRANTOR OR RDB$FIELD_NAME IS NOT NULL");
        // The aggregate takes user, grantor, privilege, relation and field, then grant option,
        // user type and object type; that is why column 3 is read after columns 4 and 5.
        while (r.next())
            s_.privileges.push_back({r.text(0), r.text(1), r.text(2), r.text(4), r.text(5), r.number(3), r.number(6), r.number(7)});
    }

    void readViewDependencies(db::Transaction& tx) {
        // The query asks only for what views depend on, so with no view it is skipped.
        const bool anyView = std::any_of(s_.relations.begin(), s_.relations.end(), [](const auto& r) { return r.view; });
        if (!anyView) return;
        // Each view's dependencies are collected into a set, so a table that one view uses several
        // times is recorded once.
        Rows r(connection_, tx, utf8_.get(),
               "SELECT RDB$DEPENDENT_NAME, RDB$DEPENDED_ON_NAME FROM RDB$DEPENDENCIES"
               " WHERE RDB$DEPENDENT_TYPE = " + std::to_string(codes::object::View) + " AND RDB$DEPENDED_ON_TYPE IN (" +
                   std::to_string(codes::object::Relation) + ", " + std::to_string(codes::object::View) + ")");
        while (r.next()) s_.viewDependencies[r.text(0)].insert(r.text(1));
    }

    // Finds a relation read by readRelations; it returns null before readRelations has run and for
    // any name not among the relations read.
    Snapshot::Relation* relation(const std::string& name) {
        const auto it = relationAt_.find(name);
        return it == relationAt_.end() ? nullptr : &s_.relations[it->second];
    }

    db::Connection& connection_;
    Snapshot& s_;
    std::unique_ptr<Utf8Text> utf8_;  // once the database's character set is known
    // Maps a name to its position in s_.relations; it is filled once the relations are sorted.
    std::unordered_map<std::string, size_t> relationAt_;
};

}  // namespace

CatalogSnapshot ReadCatalogSnapshot(db::Connection& connection) {
    CatalogSnapshot s;
    // The dialect is set before reading because readGenerators quotes generator names with it.
    s.dialect = connection.dialect();
    // A concurrency transaction gives every query the same snapshot of the database, so the parts
    // read agree with one another.
    db::Transaction tx(connection, db::Isolation::Concurrency);
    Reader(connection, s).read(tx);
    // The commit comes only after every step has read; a step that throws leaves before it.
    tx.commit();
    return s;
}

}  // namespace reverse
