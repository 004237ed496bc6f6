#include "engine/video/d3d/D3DShaderTranslator.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "engine/video/d3d/D3DShaders.h"

namespace ketra::video::d3d
{
namespace
{
std::string lower(std::string text)
{
    for (c8& c : text)
        c = static_cast<c8>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

std::vector<std::string> splitOperands(const std::string& text)
{
    std::vector<std::string> operands;
    std::string current;
    for (c8 c : text)
    {
        if (c == ',')
        {
            operands.push_back(trim(current));
            current.clear();
        }
        else
            current += c;
    }
    if (!trim(current).empty() || !operands.empty())
        operands.push_back(trim(current));
    return operands;
}

struct SError
{
    u32 line;
    std::string message;
};

class CTranslator
{
public:
    CTranslator(bool pixel, u32 major) : m_pixel(pixel), m_major(major) {}

    // One instruction line; false with m_error set.
    bool line(u32 number, const std::string& text)
    {
        m_line = number;
        std::string body = text;
        if (!body.empty() && body[0] == '+')
            body = trim(body.substr(1));
        size_t space = 0;
        while (space < body.size() && !std::isspace(static_cast<unsigned char>(body[space])))
            ++space;
        const std::string word = lower(body.substr(0, space));
        const std::vector<std::string> operands = splitOperands(body.substr(space));
        if (word.compare(0, 3, "dcl") == 0)
            return declare(word, operands);
        if (word == "def")
            return define(operands);

        std::string opcode = word;
        bool saturate = false;
        const size_t modifier = word.find('_');
        if (modifier != std::string::npos)
        {
            opcode = word.substr(0, modifier);
            if (word.substr(modifier) != "_sat" || !m_pixel)
                return fail("unsupported instruction modifier '" + word.substr(modifier) + "'");
            saturate = true;
        }
        return instruction(opcode, saturate, operands);
    }

    std::string program() const
    {
        std::ostringstream out;
        const u32 constants = m_pixel ? (m_major >= 2 ? 32 : 8) : 96;
        out << (m_pixel ? "!!ARBfp1.0\n" : "!!ARBvp1.0\n");
        out << "PARAM c[" << constants << "] = { program.env[0.." << constants - 1 << "] };\n";
        for (const std::string& definition : m_definitions)
            out << definition;
        for (const std::string& temporary : m_temporaries)
            out << "TEMP " << temporary << ";\n";
        if (!m_pixel)
            for (const auto& [reg, source] : m_attributes)
                out << "ATTRIB v" << reg << " = " << source << ";\n";
        out << m_body.str();
        if (m_pixel && m_major < 2)
            out << "MOV result.color, r0;\n";
        out << "END\n";
        return out.str();
    }

    SError error() const { return {m_line, m_error}; }

private:
    bool fail(const std::string& message)
    {
        m_error = message;
        return false;
    }

    bool declare(const std::string& word, const std::vector<std::string>& operands)
    {
        if (operands.size() != 1)
            return fail("syntax error : unexpected token '" + word + "'");
        if (m_pixel)
            return true;
        const std::string usage = word.size() > 4 ? word.substr(4) : "";
        u32 reg = 0;
        if (!registerNumber(operands[0], 'v', reg))
            return fail("invalid register '" + operands[0] + "'");
        if (usage == "position" || usage == "position0")
            m_attributes[reg] = "vertex.position";
        else if (usage == "normal" || usage == "normal0")
            m_attributes[reg] = "vertex.normal";
        else if (usage == "color" || usage == "color0")
            m_attributes[reg] = "vertex.color";
        else if (usage == "color1")
            m_attributes[reg] = "vertex.color.secondary";
        else if (usage.compare(0, 8, "texcoord") == 0 && usage.size() <= 9)
            m_attributes[reg] = "vertex.texcoord[" + std::string(usage.size() == 9 ? usage.substr(8) : "0") + "]";
        else
            return fail("unsupported declaration '" + word + "'");
        return true;
    }

    bool define(const std::vector<std::string>& operands)
    {
        u32 reg = 0;
        if (operands.size() != 5 || !registerNumber(operands[0], 'c', reg))
            return fail("syntax error : def needs a constant and four values");
        std::string values;
        for (size_t i = 1; i < 5; ++i)
        {
            std::istringstream in(operands[i]);
            f32 value = 0.0f;
            if (!(in >> value))
                return fail("invalid value '" + operands[i] + "'");
            values += (i > 1 ? ", " : "") + operands[i];
        }
        const std::string name = "k" + std::to_string(reg);
        m_definitions.push_back("PARAM " + name + " = { " + values + " };\n");
        m_defined[reg] = name;
        return true;
    }

    static bool registerNumber(const std::string& text, c8 kind, u32& number)
    {
        if (text.size() < 2 || std::tolower(static_cast<unsigned char>(text[0])) != kind)
            return false;
        number = 0;
        for (size_t i = 1; i < text.size(); ++i)
        {
            if (!std::isdigit(static_cast<unsigned char>(text[i])) || i > 3)
                return false;
            number = number * 10 + static_cast<u32>(text[i] - '0');
        }
        return true;
    }

    // A register as the OpenGL program names it; empty (with an error) for
    // one this subset does not know.
    std::string registerName(const std::string& text, bool destination)
    {
        const std::string name = lower(text);
        u32 n = 0;
        if (registerNumber(name, 'r', n) && n < 12)
        {
            m_temporaries.insert("r" + std::to_string(n));
            return "r" + std::to_string(n);
        }
        if (registerNumber(name, 'c', n) && !destination)
        {
            const auto defined = m_defined.find(n);
            return defined != m_defined.end() ? defined->second : "c[" + std::to_string(n) + "]";
        }
        if (!m_pixel)
        {
            if (registerNumber(name, 'v', n) && n < 16 && !destination)
            {
                // Without a declaration, the registers of the version 8
                // vertex declarations.
                if (!m_attributes.count(n))
                {
                    static const std::map<u32, std::string> fixed = {
                        {VSDE_POSITION, "vertex.position"},  {VSDE_NORMAL, "vertex.normal"},
                        {VSDE_DIFFUSE, "vertex.color"},      {VSDE_TEXCOORD0, "vertex.texcoord[0]"},
                        {VSDE_TEXCOORD1, "vertex.texcoord[1]"}};
                    const auto found = fixed.find(n);
                    if (found == fixed.end())
                        { fail("undeclared input register '" + text + "'"); return std::string(); }
                    m_attributes[n] = found->second;
                }
                return "v" + std::to_string(n);
            }
            if (name == "opos" && destination)
                return "result.position";
            if (name == "od0" && destination)
                return "result.color";
            if (name == "od1" && destination)
                return "result.color.secondary";
            if (name.size() > 2 && name[0] == 'o' && registerNumber(name.substr(1), 't', n) && n < 8 && destination)
                return "result.texcoord[" + std::to_string(n) + "]";
        }
        else
        {
            if (name == "v0" && !destination)
                return "fragment.color.primary";
            if (name == "v1" && !destination)
                return "fragment.color.secondary";
            if (registerNumber(name, 't', n) && n < 8)
            {
                if (m_major >= 2)
                    return destination ? std::string() : "fragment.texcoord[" + std::to_string(n) + "]";
                m_temporaries.insert("t" + std::to_string(n));
                return "t" + std::to_string(n);
            }
            if (name == "oc0" && destination && m_major >= 2)
                return "result.color";
        }
        fail("invalid register '" + text + "'");
        return std::string();
    }

    // A source operand: sign, register, swizzle of one or four components.
    std::string source(const std::string& text, const c8* defaultScalar = nullptr)
    {
        std::string operand = trim(text);
        std::string sign;
        if (!operand.empty() && operand[0] == '-')
        {
            sign = "-";
            operand = trim(operand.substr(1));
        }
        std::string swizzle;
        const size_t dot = operand.find('.');
        if (dot != std::string::npos)
        {
            swizzle = lower(operand.substr(dot + 1));
            operand = operand.substr(0, dot);
        }
        if (operand.find_first_of("[_") != std::string::npos)
            { fail("unsupported operand '" + text + "'"); return std::string(); }
        const std::string name = registerName(operand, false);
        if (name.empty())
            return std::string();
        for (c8& c : swizzle)
        {
            const std::string from = "rgba";
            const size_t at = from.find(c);
            if (at != std::string::npos)
                c = "xyzw"[at];
            else if (c != 'x' && c != 'y' && c != 'z' && c != 'w')
                { fail("invalid swizzle '" + text + "'"); return std::string(); }
        }
        if (swizzle.empty() && defaultScalar)
            swizzle = defaultScalar;
        // Fewer than four components repeat the last one.
        if (swizzle.size() > 4)
            { fail("invalid swizzle '" + text + "'"); return std::string(); }
        if (swizzle.size() > 1)
            while (swizzle.size() < 4)
                swizzle += swizzle.back();
        return sign + name + (swizzle.empty() ? "" : "." + swizzle);
    }

    std::string destination(const std::string& text)
    {
        std::string operand = trim(text);
        std::string mask;
        const size_t dot = operand.find('.');
        if (dot != std::string::npos)
        {
            mask = lower(operand.substr(dot + 1));
            operand = operand.substr(0, dot);
            for (c8& c : mask)
            {
                const size_t at = std::string("rgba").find(c);
                if (at != std::string::npos)
                    c = "xyzw"[at];
            }
            if (mask.empty() || mask.find_first_not_of("xyzw") != std::string::npos)
                { fail("invalid write mask '" + text + "'"); return std::string(); }
        }
        const std::string name = registerName(operand, true);
        if (name.empty())
            return std::string();
        return name + (mask.empty() ? "" : "." + mask);
    }

    bool emit(const std::string& opcode, bool saturate, const std::vector<std::string>& parts)
    {
        m_body << opcode << (saturate ? "_SAT" : "") << " ";
        for (size_t i = 0; i < parts.size(); ++i)
            m_body << (i ? ", " : "") << parts[i];
        m_body << ";\n";
        return true;
    }

    bool instruction(const std::string& opcode, bool saturate, const std::vector<std::string>& operands)
    {
        static const std::map<std::string, std::pair<const c8*, u32>> plain = {
            {"mov", {"MOV", 2}}, {"add", {"ADD", 3}}, {"sub", {"SUB", 3}}, {"mul", {"MUL", 3}},
            {"mad", {"MAD", 4}}, {"dp3", {"DP3", 3}}, {"dp4", {"DP4", 3}}, {"min", {"MIN", 3}},
            {"max", {"MAX", 3}}, {"slt", {"SLT", 3}}, {"sge", {"SGE", 3}}, {"frc", {"FRC", 2}},
            {"rcp", {"RCP", 2}}, {"rsq", {"RSQ", 2}}, {"lrp", {"LRP", 4}}};
        const auto simple = plain.find(opcode);
        if (simple != plain.end())
        {
            if (operands.size() != simple->second.second)
                return fail("wrong number of operands for '" + opcode + "'");
            if (opcode == "lrp" && !m_pixel)
                return fail("unsupported instruction '" + opcode + "'");
            const bool scalar = opcode == "rcp" || opcode == "rsq";
            std::vector<std::string> parts{destination(operands[0])};
            for (size_t i = 1; i < operands.size(); ++i)
                parts.push_back(source(operands[i], scalar ? "w" : nullptr));
            for (const std::string& part : parts)
                if (part.empty())
                    return false;
            if (scalar && parts[1].find('.') != std::string::npos && parts[1].size() - parts[1].find('.') != 2)
                return fail("scalar instruction needs one component in '" + operands[1] + "'");
            return emit(simple->second.first, saturate, parts);
        }

        // Matrix products: one dot product per row, rows in consecutive
        // constants.
        static const std::map<std::string, std::pair<u32, u32>> matrices = {
            {"m4x4", {4, 4}}, {"m4x3", {4, 3}}, {"m3x4", {3, 4}}, {"m3x3", {3, 3}}, {"m3x2", {3, 2}}};
        const auto matrix = matrices.find(opcode);
        if (matrix != matrices.end() && !m_pixel)
        {
            u32 first = 0;
            if (operands.size() != 3 || !registerNumber(lower(operands[2]), 'c', first))
                return fail("matrix instruction needs a constant register in '" + opcode + "'");
            const std::string target = destination(operands[0]);
            const std::string vector = source(operands[1]);
            if (target.empty() || vector.empty())
                return false;
            if (operands[0].find('.') != std::string::npos)
                return fail("matrix instruction takes no write mask");
            for (u32 row = 0; row < matrix->second.second; ++row)
                emit(matrix->second.first == 4 ? "DP4" : "DP3", false,
                     {target + "." + "xyzw"[row], vector, "c[" + std::to_string(first + row) + "]"});
            return true;
        }

        if (opcode == "tex" && m_pixel && m_major < 2)
        {
            u32 stage = 0;
            if (operands.size() != 1 || !registerNumber(lower(operands[0]), 't', stage) || stage > 3)
                return fail("tex needs a texture register");
            const std::string target = destination(operands[0]);
            const std::string n = std::to_string(stage);
            return emit("TEX", saturate, {target, "fragment.texcoord[" + n + "]", "texture[" + n + "]", "2D"});
        }
        if (opcode == "texld" && m_pixel && m_major >= 2)
        {
            u32 sampler = 0;
            if (operands.size() != 3 || !registerNumber(lower(operands[2]), 's', sampler) || sampler > 3)
                return fail("texld needs a coordinate and a sampler");
            const std::string target = destination(operands[0]);
            const std::string coordinate = source(operands[1]);
            if (target.empty() || coordinate.empty())
                return false;
            return emit("TEX", saturate, {target, coordinate, "texture[" + std::to_string(sampler) + "]", "2D"});
        }
        return fail("unsupported instruction '" + opcode + "'");
    }

    bool m_pixel;
    u32 m_major;
    u32 m_line = 0;
    std::string m_error;
    std::set<std::string> m_temporaries;
    std::map<u32, std::string> m_attributes;
    std::map<u32, std::string> m_defined;
    std::vector<std::string> m_definitions;
    std::ostringstream m_body;
};

// The version of a first line ("vs.1.1", "vs_2_0", "ps.1.3", "ps_2_0").
bool parseVersion(const std::string& word, bool& pixel, u32& major, u32& minor)
{
    const std::string text = lower(word);
    if (text.size() != 6 || (text.compare(0, 2, "vs") != 0 && text.compare(0, 2, "ps") != 0))
        return false;
    if ((text[2] != '.' && text[2] != '_') || text[4] != text[2] || !std::isdigit(static_cast<unsigned char>(text[3])) ||
        !std::isdigit(static_cast<unsigned char>(text[5])))
        return false;
    pixel = text[0] == 'p';
    major = static_cast<u32>(text[3] - '0');
    minor = static_cast<u32>(text[5] - '0');
    if (pixel)
        return (major == 1 && minor <= 3) || (major == 2 && minor == 0);
    return (major == 1 && minor <= 1) || (major == 2 && minor == 0);
}
} // namespace

bool translateShader(const std::string& source, STranslatedShader& result, std::string& error)
{
    std::istringstream in(source);
    std::string text;
    u32 number = 0;
    bool haveVersion = false;
    CTranslator* translator = nullptr;
    std::unique_ptr<CTranslator> owner;
    while (std::getline(in, text))
    {
        ++number;
        const size_t comment = std::min(text.find(';'), text.find("//"));
        const std::string line = trim(comment == std::string::npos ? text : text.substr(0, comment));
        if (line.empty())
            continue;
        if (!haveVersion)
        {
            u32 major = 0;
            u32 minor = 0;
            bool pixel = false;
            if (!parseVersion(line, pixel, major, minor))
            {
                error = "(" + std::to_string(number) + "): error X2000: syntax error : unexpected token '" +
                        line.substr(0, line.find_first_of(" \t")) + "'";
                return false;
            }
            haveVersion = true;
            result.pixel = pixel;
            result.versionToken = shaderVersionToken(pixel, major, minor);
            owner = std::make_unique<CTranslator>(pixel, major);
            translator = owner.get();
            continue;
        }
        if (!translator->line(number, line))
        {
            const SError failure = translator->error();
            error = "(" + std::to_string(failure.line) + "): error X5000: " + failure.message;
            return false;
        }
    }
    if (!haveVersion)
    {
        error = "(" + std::to_string(number ? number : 1) + "): error X2000: syntax error : unexpected end of file";
        return false;
    }
    result.program = translator->program();
    return true;
}
} // namespace ketra::video::d3d
