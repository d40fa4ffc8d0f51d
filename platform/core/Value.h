#pragma once
// The one dynamic value of the app: JSON replies, property lists, user defaults, form
// parameters and login state all travel as a Value.
//
// Scalars are held by value. Arrays and dictionaries are shared and mutable: copying a
// Value copies the handle, so two readers of one reply see one object and an in-place
// change is seen by both (identity as on the original platform). Use copy() for a
// new container.
//
// A container can be made read-only, with everything inside it (makeReadOnly): writes to it
// are then ignored, as writes of the wrong type are. Shared replies (the reply cache's) are
// read-only, so no reader changes what the next one gets; a reader that wants to change one
// takes deepCopy() (copy() is one level: the entries inside stay read-only).
//
// Threads: a Value is not locked. Hand another thread a copy that nothing else holds (a
// deepCopy(), texts, numbers) and take its result back the same way; a read-only Value may
// also be read from several threads at once.
//
// Asking a none (or a value of the wrong type) for something gives none, never a crash.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Value;
using Bytes = std::vector<uint8_t>;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, Text, Data, Array, Dictionary };
    using Items = std::vector<Value>;
    // Dictionaries keep their keys in insertion order; lookups are by key.
    using Entries = std::vector<std::pair<std::string, Value>>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_v(b) {}
    Value(int i) : m_v(int64_t(i)) {}
    Value(long i) : m_v(int64_t(i)) {}
    Value(long long i) : m_v(int64_t(i)) {}
    Value(unsigned i) : m_v(int64_t(i)) {}
    Value(double d) : m_v(d) {}
    Value(const char* s) : m_v(s ? std::string(s) : std::string()) { if (!s) m_v = std::monostate{}; }
    Value(std::string s) : m_v(std::move(s)) {}
    Value(std::string_view s) : m_v(std::string(s)) {}

    static Value array(Items items = {});
    static Value dictionary(Entries entries = {});
    static Value data(Bytes bytes);

    Type type() const;
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { auto t = type(); return t == Type::Integer || t == Type::Real || t == Type::Bool; }
    bool isText() const { return type() == Type::Text; }
    bool isData() const { return type() == Type::Data; }
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dictionary; }
    explicit operator bool() const { return !isNull(); }

    // Readings as the original platform gives them.
    // intValue/doubleValue: numbers as they are; text by its leading number (0 otherwise).
    int64_t intValue() const;
    int intValue32() const { return int(intValue()); }
    double doubleValue() const;
    bool boolValue() const;
    // The text if this is text, else empty.
    const std::string& text() const;
    // Text form: "(null)" for none, the text itself for text, numbers as the platform prints them,
    // containers in the platform's description layout.
    std::string description() const;
    // Text of a scalar as a form field or a URL would carry it ("" for none).
    std::string stringValue() const;
    const Bytes& bytes() const;

    // Containers. Reads give none on a wrong type or a missing entry.
    size_t count() const;
    Value operator[](std::string_view key) const { return get(key); }
    Value operator[](size_t index) const { return at(index); }
    Value operator[](int index) const { return index < 0 ? Value() : at(size_t(index)); }
    Value get(std::string_view key) const;
    Value at(size_t index) const;
    bool has(std::string_view key) const;
    std::vector<std::string> keys() const;
    const Entries& entries() const;   // empty for a non-dictionary
    const Items& items() const;       // empty for a non-array

    // Writes; ignored on a wrong type. Setting a none value removes the key.
    void set(std::string_view key, Value v);
    // Keeps the key even for a none value, as a JSON null member is kept.
    void setKeepingNull(std::string_view key, Value v);
    void remove(std::string_view key);
    void append(Value v);
    void insert(size_t index, Value v);
    void removeAt(size_t index);
    void clear();
    void setAt(size_t index, Value v);

    // Makes this container and every container inside it read-only, for good.
    void makeReadOnly();
    // True for a read-only container (scalars are never written in place: false).
    bool isReadOnly() const;

    // Same container object (identity), or same scalar.
    bool sameObject(const Value& other) const;
    // Deep equality as isEqual: on the original platform (numbers compare by value).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // A new container with the same entries (one level); deepCopy copies all levels.
    Value copy() const;
    Value deepCopy() const;

    // JSON. fromJson gives none and fills *error for malformed text.
    static Value fromJson(std::string_view text, std::string* error = nullptr);
    std::string toJson(bool pretty = false) const;

private:
    struct ArrayBox { Items items; bool readOnly = false; };
    struct DictBox { Entries entries; bool readOnly = false; };
    // The container to write to; none when this is not one or it is read-only.
    ArrayBox* writableArray();
    DictBox* writableDict();
    std::variant<std::monostate, bool, int64_t, double, std::string, std::shared_ptr<Bytes>,
                 std::shared_ptr<ArrayBox>, std::shared_ptr<DictBox>> m_v;
    void describe(std::string& out, int indent) const;
};

}  // namespace platform
