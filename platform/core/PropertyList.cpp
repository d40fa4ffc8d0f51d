/*
 * Converts between Value trees and libplist nodes, and reads and writes them as files. Writing
 * checks the whole value with hasForm(), then builds the node tree, serialises it and hands the
 * result to FileIO's atomic write. Reading asks SaveQueue for a pending save first, then loads the
 * file, picks the binary or XML reader by its content and converts the nodes back. PlistPtr owns a
 * tree through its root; failures come back as a none value, nullopt or false.
 */
#include "platform/core/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/core/FileIO.h"
#include "platform/core/SaveQueue.h"

namespace platform {

namespace {
// Bounds the recursion of hasForm() and fromNode(), so a value or file nested deeper is refused.
// The top level counts as 0, so a value at depth 256 still passes.
constexpr int kMaxDepth = 256;
// Property-list dates count from 2001-01-01; ours count from 1970.
constexpr double kReferenceDateOffset = 978307200.0;

struct PlistFree {
    void operator()(plist_t p) const { if (p) plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// An empty array or dictionary has a form; one null at any depth makes the whole value fail.
bool hasForm(const Value& v, int depth) {
    if (depth > kMaxDepth) return false;
    switch (v.type()) {
    case Value::Type::Null: return false;
    case Value::Type::Array:
        return std::all_of(v.items().begin(), v.items().end(), [&](const Value& i) { return hasForm(i, depth + 1); });
    case Value::Type::Dictionary:
        return std::all_of(v.entries().begin(), v.entries().end(),
                           [&](const auto& e) { return hasForm(e.second, depth + 1); });
    default: return true;
    }
}

// Call only after hasForm() has accepted the value: that keeps nulls out of the containers and
// bounds the recursion here. Each child node passes to its parent, so the caller frees just the
// root.
plist_t toNode(const Value& v) {
    switch (v.type()) {
    case Value::Type::Null: return nullptr;
    case Value::Type::Bool: return plist_new_bool(v.boolValue() ? 1 : 0);
    // Negative integers travel as their two's complement; libplist prints them signed.
    case Value::Type::Integer: return plist_new_uint(uint64_t(v.intValue()));
    case Value::Type::Real: return plist_new_real(v.doubleValue());
    case Value::Type::Text: return plist_new_string(v.text().c_str());
    case Value::Type::Data:
        return plist_new_data(reinterpret_cast<const char*>(v.bytes().data()), v.bytes().size());
    case Value::Type::Array: {
        plist_t a = plist_new_array();
        for (auto& item : v.items()) plist_array_append_item(a, toNode(item));
        return a;
    }
    case Value::Type::Dictionary: {
        plist_t d = plist_new_dict();
        // Sorted keys, as the platform writes its property lists.
        std::vector<const std::pair<std::string, Value>*> sorted;
        // Pointers are sorted, not entries, so no values are copied.
        for (auto& e : v.entries()) sorted.push_back(&e);
        std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
        for (auto* e : sorted) plist_dict_set_item(d, e->first.c_str(), toNode(e->second));
        return d;
    }
    }
    return nullptr;
}

// Sets out only on success. One unreadable child fails every level above it, so the caller never
// gets half a tree.
bool fromNode(plist_t node, Value& out, int depth) {
    if (!node || depth > kMaxDepth) return false;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out = Value(b != 0);
        return true;
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Undoes the cast in toNode(): -1 is passed as 18446744073709551615 and comes back as -1.
        out = Value((long long)int64_t(u));
        return true;
    }
    case PLIST_UID: {
        uint64_t u = 0;
        plist_get_uid_val(node, &u);
        out = Value((long long)int64_t(u));
        return true;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        out = Value(d);
        return true;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // For example, sec 10 and usec 500000 make 10 + 0.5 + 978307200 = 978307210.5.
        out = Value(double(sec) + double(usec) / 1e6 + kReferenceDateOffset);
        return true;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t len = 0;
        // This pointer belongs to the node and is copied with its length; plist_get_key_val()
        // allocates instead, so its result is freed below.
        const char* s = plist_get_node_type(node) == PLIST_STRING ? plist_get_string_ptr(node, &len) : nullptr;
        if (s) {
            out = Value(std::string(s, size_t(len)));
        } else {
            char* k = nullptr;
            plist_get_key_val(node, &k);
            out = Value(std::string(k ? k : ""));
            std::free(k);
        }
        return true;
    }
    case PLIST_DATA: {
        uint64_t len = 0;
        const char* p = plist_get_data_ptr(node, &len);
        // Borrowed from the node, so the bytes are copied; a null pointer gives empty data.
        out = Value::data(p ? Bytes(p, p + len) : Bytes());
        return true;
    }
    case PLIST_ARRAY: {
        Value a = Value::array();
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            Value item;
            if (!fromNode(plist_array_get_item(node, i), item, depth + 1)) return false;
            a.append(std::move(item));
        }
        out = a;
        return true;
    }
    case PLIST_DICT: {
        Value d = Value::dictionary();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) return false;
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t val = nullptr;
            // Allocates the key for the caller to free but only lends val, which stays the
            // dictionary's. A null val marks the end. Each way out of the loop frees the key, and
            // the iterator is freed after it.
            plist_dict_next_item(node, it, &key, &val);
            if (!val) { std::free(key); break; }
            Value item;
            if (!key || !fromNode(val, item, depth + 1)) { std::free(key); ok = false; break; }
            d.set(key, std::move(item));
            std::free(key);
        }
        std::free(it);
        if (!ok) return false;
        out = d;
        return true;
    }
    default: return false;
    }
}

PlistPtr build(const Value& value) {
    if (!hasForm(value, 0)) return PlistPtr();
    return PlistPtr(toNode(value));
}
}  // namespace

bool PropertyList::hasPropertyListForm(const Value& value) { return hasForm(value, 0); }

Value PropertyList::parse(std::string_view text) { return parse(Bytes(text.begin(), text.end())); }

Value PropertyList::parse(const Bytes& bytes) {
    // The upper limit, 32 << 20 = 33554432, also guarantees that the size fits the uint32_t below.
    if (bytes.empty() || bytes.size() > kMaxFileBytes) return Value();
    const char* p = reinterpret_cast<const char*>(bytes.data());
    auto len = uint32_t(bytes.size());
    plist_t raw = nullptr;
    if (plist_is_binary(p, len)) {
        plist_from_bin(p, len, &raw);
    } else {
        // libplist's XML reader wants a terminated buffer
        std::string text(p, bytes.size());
        plist_from_xml(text.c_str(), len, &raw);
    }
    // Takes ownership before the checks, so the nodes are freed on either return; root is null
    // when the reader produced nothing.
    PlistPtr root(raw);
    Value out;
    if (!root || !fromNode(root.get(), out, 0)) return Value();
    return out;
}

std::optional<std::string> PropertyList::toXml(const Value& value) {
    auto root = build(value);
    if (!root) return std::nullopt;
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(root.get(), &xml, &len);
    if (!xml) return std::nullopt;
    // Copied out because the buffer is libplist's and must go back through its own free function;
    // toBinary() does the same.
    std::string out(xml, len);
    plist_to_xml_free(xml);
    return out;
}

std::optional<Bytes> PropertyList::toBinary(const Value& value) {
    auto root = build(value);
    if (!root) return std::nullopt;
    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(root.get(), &bin, &len);
    if (!bin) return std::nullopt;
    Bytes out(bin, bin + len);
    plist_to_bin_free(bin);
    return out;
}

Value PropertyList::read(const std::string& path) {
    // A save not yet on disk is what the file holds as far as the app is concerned.
    if (auto saved = SaveQueue::shared().pendingValue(path)) return *saved;
    auto bytes = FileIO::readFile(path, kMaxFileBytes);
    if (!bytes) return Value();
    return parse(*bytes);
}

Value PropertyList::readArray(const std::string& path) {
    Value v = read(path);
    return v.isArray() ? v : Value();
}

Value PropertyList::readDictionary(const std::string& path) {
    Value v = read(path);
    return v.isDict() ? v : Value();
}

bool PropertyList::write(const std::string& path, const Value& value, Format format) {
    if (format == Format::Binary) {
        auto bin = toBinary(value);
        // A refused value gives nullopt, and the && then keeps the write from starting, so the
        // existing file stays.
        return bin && FileIO::writeFileAtomically(path, *bin);
    }
    auto xml = toXml(value);
    return xml && FileIO::writeFileAtomically(path, std::string_view(*xml));
}

}  // namespace platform
