#include "tools/level-runner/RunnerJson.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace game::runner
{
JsonValue& JsonValue::append(JsonValue value)
{
    m_items.push_back(std::move(value));
    return m_items.back();
}

JsonValue& JsonValue::set(const std::string& key, JsonValue value)
{
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == key)
            return m_items[i] = std::move(value);
    m_keys.push_back(key);
    m_items.push_back(std::move(value));
    return m_items.back();
}

const JsonValue* JsonValue::find(const std::string& key) const
{
    if (m_kind != Kind::Object)
        return nullptr;
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == key)
            return &m_items[i];
    return nullptr;
}

const JsonValue* JsonValue::at(size_t index) const
{
    if (m_kind != Kind::List || index >= m_items.size())
        return nullptr;
    return &m_items[index];
}

bool JsonValue::lookup(const std::string& path, JsonValue& out) const
{
    const JsonValue* current = this;
    size_t begin = 0;
    while (begin <= path.size() && !path.empty())
    {
        size_t end = path.find('.', begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(begin, end - begin);
        const JsonValue* next = current->find(part);
        if (!next && current->m_kind == Kind::List && !part.empty() &&
            part.find_first_not_of("0123456789") == std::string::npos)
            next = current->at(std::strtoul(part.c_str(), nullptr, 10));
        if (!next && part == "length" && (current->m_kind == Kind::List || current->m_kind == Kind::Object))
        {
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
    if (!std::isfinite(value))
        return "null";
    char buffer[32];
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
        out += isObject ? '{' : '[';
        for (size_t i = 0; i < m_items.size(); ++i)
        {
            if (i)
                out += ',';
            if (pretty)
                out += '\n' + pad;
            if (isObject)
            {
                writeText(out, m_keys[i]);
                out += pretty ? ": " : ":";
            }
            m_items[i].writeTo(out, pretty, indent + 2);
        }
        if (pretty && !m_items.empty())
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
    default: return write(false);
    }
}
} // namespace game::runner
