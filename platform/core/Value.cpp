/*
 * Holds one JSON-like value in a variant and converts it to numbers, text, a printed form and
 * JSON. Arrays, dictionaries and data sit behind shared pointers, so copying a Value shares its
 * container, and a change through one copy shows in the others until copy() or deepCopy() makes a
 * new box. Reads of the wrong type give zero, empty or null. Writes pass through writableArray()
 * or writableDict() and do nothing on another type or a read-only box. fromJson() fills containers
 * through Builder, which relies on that sharing.
 */
#include "platform/core/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>

namespace platform {

namespace {
// Accessors that return references need an object that outlives the call; these stand in when the
// type does not match.
const std::string kEmpty;
const Bytes kNoBytes;
const Value::Entries kNoEntries;
const Value::Items kNoItems;

// Leading number of a text, as the platform's intValue/doubleValue read it.
double leadingDouble(const std::string& s) {
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
    char* end = nullptr;
    double d = std::strtod(p, &end);
    // No number at the start gives 0, and so does "nan". "12.5km" gives 12.5.
    if (end == p || std::isnan(d)) return 0;
    return d;
}

// Reads an optional sign and then digits up to the first other character: " -42abc" gives -42,
// "3.9" gives 3, "abc" gives 0.
int64_t leadingInt(const std::string& s) {
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
    bool neg = false;
    if (*p == '-' || *p == '+') { neg = *p == '-'; ++p; }
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        // Checked before multiplying, since signed overflow is undefined. The largest v let
        // through is 922337203685477579, and with a 9 added that makes 9223372036854775799, which
        // still fits. Longer numbers stop at the limit for their sign.
        if (v > (INT64_MAX - 9) / 10) return neg ? INT64_MIN : INT64_MAX;
        v = v * 10 + (*p - '0');
        ++p;
    }
    return neg ? -v : v;
}

std::string formatDouble(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    // Whole numbers below 1e15 print without point or exponent, so 3.0 gives "3". The rest get up
    // to 15 significant digits: 0.1 + 0.2 gives "0.3", and 1e15 gives "1e+15".
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

bool needsQuotes(const std::string& s) {
    if (s.empty()) return true;
    // The unsigned type matters: isalnum is undefined for negative values other than EOF. Bytes
    // from 0x80 up count as plain, so non-ASCII letters alone do not force quotes, while "a-b"
    // gets them.
    for (unsigned char c : s) {
        if (!(std::isalnum(c) || c == '_' || c == '.' || c >= 0x80)) return true;
    }
    return false;
}

nlohmann::json toNlohmann(const Value& v) {
    switch (v.type()) {
    case Value::Type::Null: return nullptr;
    case Value::Type::Bool: return v.boolValue();
    case Value::Type::Integer: return v.intValue();
    // JSON has no nan or infinity; the library writes them as null.
    case Value::Type::Real: return v.doubleValue();
    case Value::Type::Text: return v.text();
    case Value::Type::Data: {
        // The bytes go in unchanged as a JSON string, not as Base64.
        std::string s(v.bytes().begin(), v.bytes().end());
        return s;
    }
    case Value::Type::Array: {
        auto a = nlohmann::json::array();
        for (auto& item : v.items()) a.push_back(toNlohmann(item));
        return a;
    }
    case Value::Type::Dictionary: {
        nlohmann::ordered_json dummy;  // keep include use obvious
        (void)dummy;
        auto o = nlohmann::json::object();
        for (auto& [k, item] : v.entries()) o[k] = toNlohmann(item);
        return o;
    }
    }
    return nullptr;
}

// SAX reader so that key order of objects is kept and depth is bounded.
class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    Value root;
    // The open containers, innermost last. Each entry shares its box with the copy already placed
    // in the parent, so filling the top of the stack fills the tree.
    std::vector<Value> stack;
    // One slot per open container, arrays included, so both stacks pop together. While a nested
    // object is read, the outer key waits in its own slot.
    std::vector<std::string> keys;
    std::string error;
    // Bounds the recursion of later walks over the parsed tree, such as describe() and deepCopy().
    // Opening a 513th nested container fails the parse.
    static constexpr size_t kMaxDepth = 512;

    void put(Value v) {
        if (stack.empty()) { root = std::move(v); return; }
        Value& top = stack.back();
        if (top.isArray()) top.append(std::move(v));
        else { top.setKeepingNull(keys.back(), std::move(v)); }
    }
    bool null() override { put(Value()); return true; }
    bool boolean(bool b) override { put(Value(b)); return true; }
    bool number_integer(number_integer_t n) override { put(Value((long long)n)); return true; }
    bool number_unsigned(number_unsigned_t n) override {
        // Integers above INT64_MAX become reals, losing low digits but not wrapping to negative.
        if (n > uint64_t(INT64_MAX)) put(Value(double(n)));
        else put(Value((long long)n));
        return true;
    }
    bool number_float(number_float_t d, const string_t&) override { put(Value(d)); return true; }
    bool string(string_t& s) override { put(Value(std::move(s))); return true; }
    bool binary(binary_t&) override { put(Value()); return true; }
    bool start_object(std::size_t) override {
        if (stack.size() >= kMaxDepth) { error = "nesting too deep"; return false; }
        Value d = Value::dictionary();
        // Placed in the parent before being pushed; the other way round, the container would be
        // put into itself.
        put(d);
        stack.push_back(d);
        keys.emplace_back();
        return true;
    }
    bool key(string_t& k) override { keys.back() = k; return true; }
    bool end_object() override { stack.pop_back(); keys.pop_back(); return true; }
    bool start_array(std::size_t) override {
        if (stack.size() >= kMaxDepth) { error = "nesting too deep"; return false; }
        Value a = Value::array();
        put(a);
        stack.push_back(a);
        keys.emplace_back();
        return true;
    }
    bool end_array() override { stack.pop_back(); keys.pop_back(); return true; }
    bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception& ex) override {
        error = ex.what();
        (void)pos;
        return false;
    }
};
}  // namespace

Value Value::array(Items items) {
    Value v;
    v.m_v = std::make_shared<ArrayBox>(ArrayBox{std::move(items)});
    return v;
}

// Goes through set(), so null entries are dropped and a repeated key keeps its first place with
// the last value: a=1, b=2, a=3 gives a=3, b=2.
Value Value::dictionary(Entries entries) {
    Value v;
    auto box = std::make_shared<DictBox>();
    v.m_v = box;
    for (auto& [k, item] : entries) v.set(k, std::move(item));
    return v;
}

Value Value::data(Bytes bytes) {
    Value v;
    v.m_v = std::make_shared<Bytes>(std::move(bytes));
    return v;
}

// The numbers follow the order of the alternatives in m_v, so a change to that order must be made
// here too.
Value::Type Value::type() const {
    switch (m_v.index()) {
    case 0: return Type::Null;
    case 1: return Type::Bool;
    case 2: return Type::Integer;
    case 3: return Type::Real;
    case 4: return Type::Text;
    case 5: return Type::Data;
    case 6: return Type::Array;
    default: return Type::Dictionary;
    }
}

int64_t Value::intValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_v) ? 1 : 0;
    case Type::Integer: return std::get<int64_t>(m_v);
    case Type::Real: {
        double d = std::get<double>(m_v);
        if (std::isnan(d)) return 0;
        // Converting an out-of-range double is undefined, so the limits sit just inside 2^63,
        // about 9.223e18. Between them the fraction is cut: -2.7 gives -2.
        if (d >= 9.2e18) return INT64_MAX;
        if (d <= -9.2e18) return INT64_MIN;
        return int64_t(d);
    }
    case Type::Text: return leadingInt(std::get<std::string>(m_v));
    default: return 0;
    }
}

double Value::doubleValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_v) ? 1 : 0;
    case Type::Integer: return double(std::get<int64_t>(m_v));
    case Type::Real: return std::get<double>(m_v);
    case Type::Text: return leadingDouble(std::get<std::string>(m_v));
    default: return 0;
    }
}

bool Value::boolValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_v);
    case Type::Integer: return std::get<int64_t>(m_v) != 0;
    case Type::Real: return std::get<double>(m_v) != 0;
    case Type::Text: {
        // As the platform reads "YES"/"true"/a non-zero leading number.
        const auto& s = std::get<std::string>(m_v);
        size_t i = s.find_first_not_of(" \t\n");
        if (i == std::string::npos) return false;
        char c = s[i];
        if (c == 'Y' || c == 'y' || c == 'T' || c == 't') return true;
        // "-3" counts as true through its leading integer. "NO", "false", "0" and "0.5" are false,
        // the last because only its integer part is read.
        return leadingInt(s.substr(i)) != 0 || (c >= '1' && c <= '9');
    }
    default: return false;
    }
}

// No conversion: an integer 5 gives "" here but "5" from stringValue(). The reference points into
// this value, so it must not outlive it.
const std::string& Value::text() const {
    if (auto p = std::get_if<std::string>(&m_v)) return *p;
    return kEmpty;
}

const Bytes& Value::bytes() const {
    if (auto p = std::get_if<std::shared_ptr<Bytes>>(&m_v)) return **p;
    return kNoBytes;
}

std::string Value::stringValue() const {
    switch (type()) {
    case Type::Null: return "";
    case Type::Text: return text();
    case Type::Bool: return std::get<bool>(m_v) ? "1" : "0";
    case Type::Integer: return std::to_string(std::get<int64_t>(m_v));
    case Type::Real: return formatDouble(std::get<double>(m_v));
    default: return description();
    }
}

// The caller has already written the start of the line, so only inner lines and the closing
// bracket are padded. Text is quoted inside a container when needed, but bare at the top level. A
// dictionary with a = 1 prints "{", then "a = 1;" indented by four spaces, then "}".
void Value::describe(std::string& out, int indent) const {
    std::string pad(size_t(indent) * 4, ' ');
    switch (type()) {
    case Type::Null: out += "(null)"; break;
    case Type::Text: out += text(); break;
    case Type::Data: {
        out += "<";
        static const char* hex = "0123456789abcdef";
        const auto& b = bytes();
        for (size_t i = 0; i < b.size(); ++i) {
            // A space after every four bytes: 01 02 03 04 05 prints as <01020304 05>.
            if (i && i % 4 == 0) out += ' ';
            out += hex[b[i] >> 4];
            out += hex[b[i] & 15];
        }
        out += ">";
        break;
    }
    case Type::Array: {
        out += "(\n";
        const auto& it = items();
        for (size_t i = 0; i < it.size(); ++i) {
            out += pad + "    ";
            if (it[i].isText() && needsQuotes(it[i].text())) out += "\"" + it[i].text() + "\"";
            else it[i].describe(out, indent + 1);
            out += i + 1 < it.size() ? ",\n" : "\n";
        }
        out += pad + ")";
        break;
    }
    case Type::Dictionary: {
        out += "{\n";
        for (auto& [k, v] : entries()) {
            out += pad + "    " + (needsQuotes(k) ? "\"" + k + "\"" : k) + " = ";
            if (v.isText() && needsQuotes(v.text())) out += "\"" + v.text() + "\"";
            else v.describe(out, indent + 1);
            out += ";\n";
        }
        out += pad + "}";
        break;
    }
    // Only booleans and numbers get here. stringValue() calls description() for the container and
    // data types alone, so the two do not call each other without end.
    default: out += stringValue(); break;
    }
}

std::string Value::description() const {
    std::string out;
    describe(out, 0);
    return out;
}

size_t Value::count() const {
    if (auto a = std::get_if<std::shared_ptr<ArrayBox>>(&m_v)) return (*a)->items.size();
    if (auto d = std::get_if<std::shared_ptr<DictBox>>(&m_v)) return (*d)->entries.size();
    return 0;
}

// A linear search in insertion order. A container comes back sharing its box, so changing the
// result changes what is stored here. Null means a missing key or a stored null; has() tells them
// apart.
Value Value::get(std::string_view key) const {
    if (auto d = std::get_if<std::shared_ptr<DictBox>>(&m_v)) {
        for (auto& [k, v] : (*d)->entries)
            if (k == key) return v;
    }
    return Value();
}

Value Value::at(size_t index) const {
    if (auto a = std::get_if<std::shared_ptr<ArrayBox>>(&m_v)) {
        if (index < (*a)->items.size()) return (*a)->items[index];
    }
    return Value();
}

bool Value::has(std::string_view key) const {
    if (auto d = std::get_if<std::shared_ptr<DictBox>>(&m_v)) {
        for (auto& [k, v] : (*d)->entries)
            if (k == key) return true;
    }
    return false;
}

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : entries()) out.push_back(k);
    return out;
}

const Value::Entries& Value::entries() const {
    if (auto d = std::get_if<std::shared_ptr<DictBox>>(&m_v)) return (*d)->entries;
    return kNoEntries;
}

const Value::Items& Value::items() const {
    if (auto a = std::get_if<std::shared_ptr<ArrayBox>>(&m_v)) return (*a)->items;
    return kNoItems;
}

// Null for another type or a read-only box, which makes the write that asked for it a no-op.
Value::ArrayBox* Value::writableArray() {
    auto a = std::get_if<std::shared_ptr<ArrayBox>>(&m_v);
    return a && !(*a)->readOnly ? a->get() : nullptr;
}

Value::DictBox* Value::writableDict() {
    auto d = std::get_if<std::shared_ptr<DictBox>>(&m_v);
    return d && !(*d)->readOnly ? d->get() : nullptr;
}

void Value::set(std::string_view key, Value v) {
    if (v.isNull()) { remove(key); return; }
    setKeepingNull(key, std::move(v));
}

// Replaces in place, so a key keeps its position, and adds new keys at the end. This keeps keys
// unique, which remove() and the comparison rely on.
void Value::setKeepingNull(std::string_view key, Value v) {
    auto d = writableDict();
    if (!d) return;
    for (auto& [k, existing] : d->entries) {
        if (k == key) { existing = std::move(v); return; }
    }
    d->entries.emplace_back(std::string(key), std::move(v));
}

void Value::remove(std::string_view key) {
    auto d = writableDict();
    if (!d) return;
    auto& e = d->entries;
    for (auto it = e.begin(); it != e.end(); ++it) {
        // Erasing invalidates the iterator, so the loop must end here.
        if (it->first == key) { e.erase(it); return; }
    }
}

void Value::append(Value v) {
    if (auto a = writableArray()) a->items.push_back(std::move(v));
}

void Value::insert(size_t index, Value v) {
    if (auto a = writableArray()) {
        auto& items = a->items;
        // An index past the end appends, whereas removeAt() and setAt() ignore one.
        if (index > items.size()) index = items.size();
        items.insert(items.begin() + long(index), std::move(v));
    }
}

void Value::removeAt(size_t index) {
    if (auto a = writableArray()) {
        auto& items = a->items;
        if (index < items.size()) items.erase(items.begin() + long(index));
    }
}

void Value::setAt(size_t index, Value v) {
    if (auto a = writableArray()) {
        auto& items = a->items;
        if (index < items.size()) items[index] = std::move(v);
    }
}

void Value::clear() {
    if (auto a = writableArray()) a->items.clear();
    if (auto d = writableDict()) d->entries.clear();
}

// The flag lives in the shared box, so every Value sharing it becomes read-only too. It is set
// before going down, so a container that holds itself does not recurse forever. copy() gives a
// writable box again, but only deepCopy() also frees the nested containers.
void Value::makeReadOnly() {
    if (auto a = std::get_if<std::shared_ptr<ArrayBox>>(&m_v)) {
        if ((*a)->readOnly) return;  // everything inside is read-only already
        (*a)->readOnly = true;
        for (auto& item : (*a)->items) item.makeReadOnly();
    } else if (auto d = std::get_if<std::shared_ptr<DictBox>>(&m_v)) {
        if ((*d)->readOnly) return;
        (*d)->readOnly = true;
        for (auto& [k, v] : (*d)->entries) v.makeReadOnly();
    }
}

bool Value::isReadOnly() const {
    if (auto a = std::get_if<std::shared_ptr<ArrayBox>>(&m_v)) return (*a)->readOnly;
    if (auto d = std::get_if<std::shared_ptr<DictBox>>(&m_v)) return (*d)->readOnly;
    return false;
}

bool Value::sameObject(const Value& other) const {
    // Also keeps the std::get calls below from throwing on another type. Integer 1 and real 1.0
    // are therefore not the same object, though == finds them equal.
    if (m_v.index() != other.m_v.index()) return false;
    if (auto a = std::get_if<std::shared_ptr<ArrayBox>>(&m_v))
        return *a == std::get<std::shared_ptr<ArrayBox>>(other.m_v);
    if (auto d = std::get_if<std::shared_ptr<DictBox>>(&m_v))
        return *d == std::get<std::shared_ptr<DictBox>>(other.m_v);
    return *this == other;
}

// Booleans, integers and reals compare as numbers, so true, 1 and 1.0 are equal. With a real
// involved both sides become doubles, so integers beyond 2^53 can equal a near neighbour.
bool Value::operator==(const Value& other) const {
    Type a = type(), b = other.type();
    bool an = a == Type::Integer || a == Type::Real || a == Type::Bool;
    bool bn = b == Type::Integer || b == Type::Real || b == Type::Bool;
    if (an && bn) {
        if (a == Type::Real || b == Type::Real) return doubleValue() == other.doubleValue();
        return intValue() == other.intValue();
    }
    if (a != b) return false;
    switch (a) {
    case Type::Null: return true;
    case Type::Text: return text() == other.text();
    case Type::Data: return bytes() == other.bytes();
    case Type::Array: {
        if (sameObject(other)) return true;
        const auto& x = items();
        const auto& y = other.items();
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i] != y[i]) return false;
        return true;
    }
    case Type::Dictionary: {
        if (sameObject(other)) return true;
        // Keys are unique, so equal counts and one pass over this side are enough, and order does
        // not matter. has() keeps a stored null from matching a missing key.
        if (count() != other.count()) return false;
        for (auto& [k, v] : entries()) {
            if (!other.has(k) || other.get(k) != v) return false;
        }
        return true;
    }
    default: return false;
    }
}

// A new outer box whose nested containers are still shared with the source. Dictionaries are
// rebuilt through dictionary(), so null entries kept by fromJson() are left out.
Value Value::copy() const {
    if (isArray()) return array(items());
    if (isDict()) return dictionary(entries());
    if (isData()) return data(bytes());
    return *this;
}

Value Value::deepCopy() const {
    if (isArray()) {
        Items out;
        for (auto& i : items()) out.push_back(i.deepCopy());
        return array(std::move(out));
    }
    if (isDict()) {
        Entries out;
        for (auto& [k, v] : entries()) out.emplace_back(k, v.deepCopy());
        return dictionary(std::move(out));
    }
    return copy();
}

Value Value::fromJson(std::string_view text, std::string* error) {
    Builder b;
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b);
    } catch (const std::exception& e) {
        b.error = e.what();
        ok = false;
    }
    if (!ok) {
        // The JSON text null also returns a null value, so only the error text tells it from a
        // failure: empty on success, never empty here. A partly built tree is dropped.
        if (error) *error = b.error.empty() ? "malformed JSON" : b.error;
        return Value();
    }
    if (error) error->clear();
    return b.root;
}

std::string Value::toJson(bool pretty) const {
    // Keep dictionary order in the output.
    std::function<nlohmann::ordered_json(const Value&)> conv = [&](const Value& v) -> nlohmann::ordered_json {
        switch (v.type()) {
        case Type::Array: {
            auto a = nlohmann::ordered_json::array();
            for (auto& i : v.items()) a.push_back(conv(i));
            return a;
        }
        case Type::Dictionary: {
            auto o = nlohmann::ordered_json::object();
            for (auto& [k, i] : v.entries()) o[k] = conv(i);
            return o;
        }
        default: return nlohmann::ordered_json(toNlohmann(v));
        }
    };
    // The indent of -1 puts everything on one line. Non-ASCII text stays as UTF-8, and invalid
    // bytes become U+FFFD where the library's default would throw.
    return conv(*this).dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform
