/*
 * Converts between the kinds that Value's variant holds, and holds the scaled-integer arithmetic
 * behind those conversions. An exact number is a Scaled pair (value times 10^scale). parseScaled
 * turns decimal text into one, scaledText prints one, and rescale moves one to another scale with
 * half-away-from-zero rounding, which asInt uses at scale 0. The as... conversions first take a
 * matching alternative directly, then parse text, and throw db::Error when neither works. A NULL
 * reads as zero, empty or false.
 */
#include "db/value.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "db/error.h"

namespace db {
namespace {

// 10^n by repeated multiplication, and 1 for n <= 0. 10^18 is the largest power of ten that fits
// in int64.
std::int64_t pow10(int n) {
    std::int64_t r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

std::string scaledText(Scaled s) {
    // A non-negative scale prints as a plain integer: {12, 2} gives "1200".
    if (s.scale >= 0) return std::to_string(s.value * pow10(s.scale));
    const std::int64_t div = pow10(-s.scale);
    const bool negative = s.value < 0;
    // Work on the unsigned magnitude so that INT64_MIN prints too.
    const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(s.value) : static_cast<std::uint64_t>(s.value);
    std::string frac = std::to_string(mag % static_cast<std::uint64_t>(div));
    // The remainder is padded with leading zeros to exactly -scale digits. For {-105, -2}: mag is
    // 105, frac "5" becomes "05", and the result is "-1.05".
    frac.insert(0, static_cast<size_t>(-s.scale) - frac.size(), '0');
    return (negative ? "-" : "") + std::to_string(mag / static_cast<std::uint64_t>(div)) + "." + frac;
}

// Accepts leading blanks, one sign, digits with at most one point, and trailing blanks only. Every
// digit after the point lowers the scale by one, so " -12.50 " gives {-1250, -2}.
Scaled parseScaled(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t v = 0;
    int scale = 0;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // Refuses before v * 10 + 9 could pass INT64_MAX, whatever the next digit is.
            if (v > (INT64_MAX - 9) / 10) throw Error("Numeric value out of range: " + text);
            v = v * 10 + (c - '0');
            digits = true;
            if (point) --scale;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c == ' ') {
            while (i < text.size() && text[i] == ' ') ++i;
            // Blanks may only end the text; "1 2" is refused.
            if (i != text.size()) throw Error("Not a number: \"" + text + "\"");
            break;
        } else {
            throw Error("Not a number: \"" + text + "\"");
        }
    }
    // A lone sign, a lone point and blank text have no digits and are refused.
    if (!digits) throw Error("Not a number: \"" + text + "\"");
    return {negative ? -v : v, scale};
}

}  // namespace

// The cases follow the order of the alternatives in v_. Index 7, the last, is bool.
Value::Kind Value::kind() const {
    switch (v_.index()) {
        case 0: return Kind::Null;
        case 1: return Kind::Integer;
        case 2: return Kind::Double;
        case 3: return Kind::Text;
        case 4: return Kind::Date;
        case 5: return Kind::Time;
        case 6: return Kind::Timestamp;
        default: return Kind::Boolean;
    }
}

Scaled Value::asScaled() const {
    if (isNull()) return {};
    if (auto s = std::get_if<Scaled>(&v_)) return *s;
    if (auto b = std::get_if<bool>(&v_)) return {*b ? 1 : 0, 0};
    // A double becomes an integer at scale 0, rounded half away from zero by llround.
    if (auto d = std::get_if<double>(&v_)) return {std::llround(*d), 0};
    if (auto t = std::get_if<std::string>(&v_)) return parseScaled(*t);
    throw Error("A date or time value cannot be read as a number");
}

std::int64_t rescale(Scaled v, int scale) {
    // Here the scale only moves down, so each step multiplies by 10 after checking that the
    // product fits. {12, 0} at scale -2 gives 1200.
    if (v.scale >= scale) {
        std::int64_t r = v.value;
        for (int i = v.scale; i > scale; --i) {
            if (r > INT64_MAX / 10 || r < INT64_MIN / 10)
                throw Error("Numeric value out of range: " +
                            (v.scale <= 0 ? scaledText(v) : std::to_string(v.value) + "E" + std::to_string(v.scale)));
            r *= 10;
        }
        return r;
    }
    // Digits are dropped by dividing the magnitude by 10^drop, rounding on the magnitude, then
    // putting the sign back. {-125, -1} at scale 0: drop 1, q 12, r 5, 5 >= 10 - 5 so q becomes
    // 13, and the result is -13.
    const int drop = scale - v.scale;
    const bool negative = v.value < 0;
    const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(v.value) : static_cast<std::uint64_t>(v.value);
    std::uint64_t q = 0;
    if (drop >= 19) {
        // 10^19 is past every 64-bit magnitude: the quotient is 0, and only a drop of exactly 19
        // digits can leave one half or more to round up.
        q = drop == 19 && mag >= 5'000'000'000'000'000'000ULL ? 1 : 0;
    } else {
        const std::uint64_t div = static_cast<std::uint64_t>(pow10(drop));
        const std::uint64_t r = mag % div;
        q = mag / div + (r >= div - r ? 1 : 0);  // r >= div - r: twice r reaches div
    }
    // With at least one digit dropped, q stays far below 2^63, so the cast back is exact.
    return negative ? -static_cast<std::int64_t>(q) : static_cast<std::int64_t>(q);
}

std::int64_t Value::asInt() const { return rescale(asScaled(), 0); }

double Value::asDouble() const {
    if (auto d = std::get_if<double>(&v_)) return *d;
    if (auto t = std::get_if<std::string>(&v_)) {
        char* end = nullptr;
        // strtod stops at the first character it cannot use, so "1.5x" gives 1.5. Only text with
        // no number at its start throws.
        double r = std::strtod(t->c_str(), &end);
        if (end == t->c_str()) throw Error("Not a number: \"" + *t + "\"");
        return r;
    }
    Scaled s = asScaled();
    // A scaled number becomes value * 10^scale, so {1250, -2} gives 12.5.
    return static_cast<double>(s.value) * std::pow(10.0, s.scale);
}

bool Value::asBool() const {
    if (auto b = std::get_if<bool>(&v_)) return *b;
    if (auto t = std::get_if<std::string>(&v_)) {
        // Text is matched without regard to ASCII case against fixed words. Any other text throws.
        std::string u = toUpperAscii(*t);
        if (u == "TRUE" || u == "T" || u == "Y" || u == "1") return true;
        if (u == "FALSE" || u == "F" || u == "N" || u == "0" || u.empty()) return false;
        throw Error("Not a boolean: \"" + *t + "\"");
    }
    return asScaled().value != 0;
}

std::string Value::asString() const {
    char buf[64];
    switch (kind()) {
        case Kind::Null: return {};
        case Kind::Integer: return scaledText(std::get<Scaled>(v_));
        case Kind::Double: {
            // %.15g writes up to 15 significant digits and drops trailing zeros.
            std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(v_));
            return buf;
        }
        case Kind::Text: return std::get<std::string>(v_);
        case Kind::Date: {
            auto d = std::get<Date>(v_);
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
            return buf;
        }
        case Kind::Time: {
            auto t = std::get<Time>(v_);
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
            return buf;
        }
        case Kind::Timestamp: {
            auto ts = std::get<Timestamp>(v_);
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", ts.date.year, ts.date.month,
                          ts.date.day, ts.time.hour, ts.time.minute, ts.time.second);
            return buf;
        }
        case Kind::Boolean: return std::get<bool>(v_) ? "true" : "false";
    }
    return {};
}

Date Value::asDate() const {
    if (auto d = std::get_if<Date>(&v_)) return *d;
    if (auto ts = std::get_if<Timestamp>(&v_)) return ts->date;
    if (auto t = std::get_if<std::string>(&v_)) {
        Date d;
        // The text must start with three dash-separated numbers. Anything after the day is
        // ignored.
        if (std::sscanf(t->c_str(), "%d-%d-%d", &d.year, &d.month, &d.day) == 3) return d;
    }
    // NULL is tested after the alternatives so that it gives a zero date instead of an error.
    if (isNull()) return {};
    throw Error("Not a date: \"" + asString() + "\"");
}

Time Value::asTime() const {
    if (auto t = std::get_if<Time>(&v_)) return *t;
    if (auto ts = std::get_if<Timestamp>(&v_)) return ts->time;
    if (auto s = std::get_if<std::string>(&v_)) {
        Time t;
        // Two fields are enough: "10:30" gives 10:30:00. The fraction always stays 0 here.
        if (std::sscanf(s->c_str(), "%d:%d:%d", &t.hour, &t.minute, &t.second) >= 2) return t;
    }
    if (isNull()) return {};
    throw Error("Not a time: \"" + asString() + "\"");
}

Timestamp Value::asTimestamp() const {
    if (auto ts = std::get_if<Timestamp>(&v_)) return *ts;
    // A date becomes a timestamp at midnight.
    if (auto d = std::get_if<Date>(&v_)) return {*d, {}};
    if (auto s = std::get_if<std::string>(&v_)) {
        Timestamp ts;
        int n = std::sscanf(s->c_str(), "%d-%d-%d %d:%d:%d", &ts.date.year, &ts.date.month, &ts.date.day,
                            &ts.time.hour, &ts.time.minute, &ts.time.second);
        // A date part alone is enough. Time fields that sscanf did not fill keep their zero.
        if (n >= 3) return ts;
    }
    if (isNull()) return {};
    throw Error("Not a timestamp: \"" + asString() + "\"");
}

bool Value::operator==(const Value& other) const {
    // Only values of the same kind can be equal, so Integer 1 and Double 1.0 are not.
    if (kind() != other.kind()) return false;
    if (auto a = std::get_if<Scaled>(&v_)) {
        Scaled b = std::get<Scaled>(other.v_);
        // Bring both to the smaller scale before comparing.
        Scaled x = *a, y = b;
        // The side with the larger scale is multiplied down: 1.50 {150, -2} and 1.5 {15, -1} both
        // become 150.
        while (x.scale > y.scale) { x.value *= 10; --x.scale; }
        while (y.scale > x.scale) { y.value *= 10; --y.scale; }
        return x.value == y.value;
    }
    return v_ == other.v_;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only ASCII letters are folded. Every other byte must match exactly.
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::string toUpperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

}  // namespace db
