#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game::runner
{
// A small JSON value for the runner's dump: null, bool, number, text, list
// or object (keys kept in insertion order).  A copy of a list or an object
// shares its members with the original until either of them is changed:
// the players read the same parts of the dump again and again.
class JsonValue
{
public:
    enum class Kind
    {
        Null,
        Bool,
        Number,
        Text,
        List,
        Object
    };

    JsonValue() = default;
    JsonValue(bool value) : m_kind(Kind::Bool), m_bool(value) {}
    JsonValue(int value) : m_kind(Kind::Number), m_number(value) {}
    JsonValue(unsigned value) : m_kind(Kind::Number), m_number(value) {}
    JsonValue(double value) : m_kind(Kind::Number), m_number(value) {}
    JsonValue(const char* value) : m_kind(Kind::Text), m_text(value) {}
    JsonValue(std::string value) : m_kind(Kind::Text), m_text(std::move(value)) {}

    static JsonValue list() { return JsonValue(Kind::List); }
    static JsonValue object() { return JsonValue(Kind::Object); }

    Kind kind() const { return m_kind; }
    bool asBool() const { return m_bool; }
    double asNumber() const { return m_number; }
    const std::string& asText() const { return m_text; }
    size_t size() const { return m_kind == Kind::List ? items().size() : keys().size(); }

    // List: appends.  Object: sets (a new key goes last).  The reference
    // returned serves changes made before the value is next copied.
    JsonValue& append(JsonValue value);
    JsonValue& set(const std::string& key, JsonValue value);

    // An object's keys in insertion order.
    const std::vector<std::string>& keys() const { return m_members ? m_members->keys : kNoKeys; }
    // The member or element, null when absent.
    const JsonValue* find(const std::string& key) const;
    const JsonValue* at(size_t index) const;

    // A dotted path: object keys and list indices ("stock.food",
    // "fields.0.name"); "length" of a list or object is its size.
    // False when the path leads nowhere.
    bool lookup(const std::string& path, JsonValue& out) const;

    // Compact text with two-space indentation when pretty.
    std::string write(bool pretty = true) const;
    // The value as "expect" compares it: numbers in shortest form, texts
    // bare, true/false, null.
    std::string plainText() const;

private:
    // A list's items, or an object's values and their keys.
    struct SMembers
    {
        std::vector<JsonValue> items;
        std::vector<std::string> keys;
    };
    static const std::vector<JsonValue> kNoItems;
    static const std::vector<std::string> kNoKeys;

    explicit JsonValue(Kind kind) : m_kind(kind) {}
    void writeTo(std::string& out, bool pretty, int indent) const;
    const std::vector<JsonValue>& items() const { return m_members ? m_members->items : kNoItems; }
    // The members for a change: this value's own, copied first when a copy
    // of it shares them.
    SMembers& ownMembers();

    Kind m_kind = Kind::Null;
    bool m_bool = false;
    double m_number = 0;
    std::string m_text;
    std::shared_ptr<SMembers> m_members;
};
} // namespace game::runner
