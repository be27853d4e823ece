#pragma once
// A typed value as it travels between Kestrel and a database: a parameter, a field of a row.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace db {

struct Date {
    int year = 0, month = 0, day = 0;
    bool operator==(const Date&) const = default;
};

// fraction is in ten-thousandths of a second, as Firebird stores it.
struct Time {
    int hour = 0, minute = 0, second = 0, fraction = 0;
    bool operator==(const Time&) const = default;
};

struct Timestamp {
    Date date;
    Time time;
    bool operator==(const Timestamp&) const = default;
};

// An exact number: value * 10^scale (scale <= 0), as NUMERIC/DECIMAL columns hold it.
struct Scaled {
    std::int64_t value = 0;
    int scale = 0;
    bool operator==(const Scaled&) const = default;
};

class Value {
public:
    enum class Kind { Null, Integer, Double, Text, Date, Time, Timestamp, Boolean };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(Scaled{v, 0}) {}
    Value(long v) : v_(Scaled{v, 0}) {}
    Value(long long v) : v_(Scaled{static_cast<std::int64_t>(v), 0}) {}
    Value(Scaled v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(bool v) : v_(v) {}
    Value(Date v) : v_(v) {}
    Value(Time v) : v_(v) {}
    Value(Timestamp v) : v_(v) {}

    Kind kind() const;
    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }

    // Conversions; each throws db::Error when the value cannot be read as asked.
    // A NULL reads as 0, 0.0, "" and false.
    // asInt rounds a scaled number (or decimal text) half away from zero, however many fraction
    // digits it has: "0.0000000000000000001" gives 0, "-0.5000000000000000000" gives -1.
    std::int64_t asInt() const;
    // The integer, or fallback when the value is NULL (a text or date that is no number still throws).
    std::int64_t asIntOr(std::int64_t fallback) const { return isNull() ? fallback : asInt(); }
    double asDouble() const;
    std::string asString() const;    // the display form: 12.50, 2024-01-31 10:00:00, true
    bool asBool() const;
    Scaled asScaled() const;         // integers with scale 0; text parsed
    Date asDate() const;
    Time asTime() const;
    Timestamp asTimestamp() const;

    const std::string* text() const { return std::get_if<std::string>(&v_); }

    // Same kind and same value (1.50 and 1.5 are equal; NULL equals NULL).
    bool operator==(const Value& other) const;

private:
    std::variant<std::monostate, Scaled, double, std::string, Date, Time, Timestamp, bool> v_;
};

// v brought to the given scale, rounded half away from zero when digits are dropped (any number of
// them). Throws db::Error when the result does not fit in 64 bits.
std::int64_t rescale(Scaled v, int scale);

// Text comparison that ignores ASCII case.
bool equalsIgnoreCase(std::string_view a, std::string_view b);
std::string toUpperAscii(std::string_view s);

}  // namespace db
