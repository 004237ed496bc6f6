/*
 * Builds, searches and writes the JSON values of the dump. Lists and objects keep their members
 * behind a shared pointer: changes go through ownMembers, which parts a value from its copies
 * first, while reads go straight to the shared members. An object's keys and items are two
 * parallel vectors, and the same index in both makes one member. lookup walks a dotted path with
 * find and at, and both write and plainText end in the same number formatting.
 */
#include "tools/level-runner/RunnerJson.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace game::runner
{
// Handed out by reference for a value that has no members yet, so reading an empty list or object
// allocates nothing.
const std::vector<JsonValue> JsonValue::kNoItems;
const std::vector<std::string> JsonValue::kNoKeys;

JsonValue::SMembers& JsonValue::ownMembers()
{
    if (!m_members)
        m_members = std::make_shared<SMembers>();
    else if (m_members.use_count() > 1)
        m_members = std::make_shared<SMembers>(*m_members);
    return *m_members;
}

// For lists: no key is added, so on an object the items would no longer line up with the keys. A
// later append may move the items and leave the returned reference dangling.
JsonValue& JsonValue::append(JsonValue value)
{
    SMembers& members = ownMembers();
    members.items.push_back(std::move(value));
    return members.items.back();
}

JsonValue& JsonValue::set(const std::string& key, JsonValue value)
{
    SMembers& members = ownMembers();
    // A known key keeps its place and only its value is replaced, so keys stay unique.
    for (size_t i = 0; i < members.keys.size(); ++i)
        if (members.keys[i] == key)
            return members.items[i] = std::move(value);
    members.keys.push_back(key);
    members.items.push_back(std::move(value));
    return members.items.back();
}

const JsonValue* JsonValue::find(const std::string& key) const
{
    if (m_kind != Kind::Object)
        return nullptr;
    const std::vector<std::string>& names = keys();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == key)
            return &items()[i];
    return nullptr;
}

const JsonValue* JsonValue::at(size_t index) const
{
    if (m_kind != Kind::List || index >= items().size())
        return nullptr;
    return &items()[index];
}

bool JsonValue::lookup(const std::string& path, JsonValue& out) const
{
    const JsonValue* current = this;
    size_t begin = 0;
    // An empty path skips the loop and yields the value itself. On failure out is left untouched.
    while (begin <= path.size() && !path.empty())
    {
        size_t end = path.find('.', begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(begin, end - begin);
        const JsonValue* next = current->find(part);
        // An index is tried only on a list and only for a part made of digits: in "fields.0.name"
        // the "0" picks the first item.
        if (!next && current->m_kind == Kind::List && !part.empty() &&
            part.find_first_not_of("0123456789") == std::string::npos)
            next = current->at(std::strtoul(part.c_str(), nullptr, 10));
        // Tried last, so an object's own key named "length" wins over its size.
        if (!next && part == "length" && (current->m_kind == Kind::List || current->m_kind == Kind::Object))
        {
            // A size has no members, so "length" must end the path.
            if (end != path.size())
                return false;
            out = JsonValue(static_cast<unsigned>(current->size()));
            return true;
        }
        if (!next)
            return false;
        current = next;
        begin = end + 1;
        if (end == path.size())
            break;
    }
    out = *current;
    return true;
}

namespace
{
void writeText(std::string& out, const std::string& text)
{
    out += '"';
    // Read as unsigned, since bytes from 0x80 up could otherwise be negative and be escaped as
    // control characters.
    for (unsigned char c : text)
    {
        switch (c)
        {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20)
            {
                char buffer[8];
                std::snprintf(buffer, sizeof(buffer), "\\u%04x", c);
                out += buffer;
            }
            else
                out += static_cast<char>(c);
        }
    }
    out += '"';
}

std::string numberText(double value)
{
    // JSON has no spelling for infinity or NaN.
    if (!std::isfinite(value))
        return "null";
    char buffer[32];
    // Whole numbers print without a fraction or exponent, 3 as "3"; others get up to nine
    // significant digits, so 1234.56789012 becomes "1234.56789".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        std::snprintf(buffer, sizeof(buffer), "%.0f", value);
    else
        std::snprintf(buffer, sizeof(buffer), "%.9g", value);
    return buffer;
}
} // namespace

void JsonValue::writeTo(std::string& out, bool pretty, int indent) const
{
    const std::string pad = pretty ? std::string(static_cast<size_t>(indent + 2), ' ') : std::string();
    const std::string closePad = pretty ? std::string(static_cast<size_t>(indent), ' ') : std::string();
    switch (m_kind)
    {
    case Kind::Null: out += "null"; break;
    case Kind::Bool: out += m_bool ? "true" : "false"; break;
    case Kind::Number: out += numberText(m_number); break;
    case Kind::Text: writeText(out, m_text); break;
    case Kind::List:
    case Kind::Object:
    {
        const bool isObject = m_kind == Kind::Object;
        const std::vector<JsonValue>& members = items();
        out += isObject ? '{' : '[';
        for (size_t i = 0; i < members.size(); ++i)
        {
            if (i)
                out += ',';
            if (pretty)
                out += '\n' + pad;
            if (isObject)
            {
                writeText(out, keys()[i]);
                out += pretty ? ": " : ":";
            }
            members[i].writeTo(out, pretty, indent + 2);
        }
        // An empty list or object stays "[]" or "{}" even when pretty.
        if (pretty && !members.empty())
            out += '\n' + closePad;
        out += isObject ? '}' : ']';
        break;
    }
    }
}

std::string JsonValue::write(bool pretty) const
{
    std::string out;
    writeTo(out, pretty, 0);
    return out;
}

std::string JsonValue::plainText() const
{
    switch (m_kind)
    {
    case Kind::Null: return "null";
    case Kind::Bool: return m_bool ? "true" : "false";
    case Kind::Number: return numberText(m_number);
    case Kind::Text: return m_text;
    // Compact, so that a list or object fits on one line; texts inside it keep their quotes,
    // unlike a bare text.
    default: return write(false);
    }
}
} // namespace game::runner
