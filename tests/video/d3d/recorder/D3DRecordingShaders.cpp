// The recording back end's shaders: the shader library (a small assembler
// and compiler that only read what the drivers need of a program) and the
// devices' shader objects and handles.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/video/d3d/recorder/D3DRecorder.h"

namespace ketra::video::d3d
{
namespace
{
// The format attribute has a declaration of its own because GCC does not accept one after the
// parameter list of a definition. It makes the compiler check the values, from parameter 2 on,
// against the pattern in parameter 1.
std::string formatShaderText(const c8* pattern, ...) __attribute__((format(printf, 1, 2)));

// Formats like printf into a fixed buffer. vsnprintf always terminates it, so a result longer than
// 511 characters is cut there instead of overflowing.
std::string formatShaderText(const c8* pattern, ...)
{
    c8 buffer[512];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof(buffer), pattern, arguments);
    va_end(arguments);
    return buffer;
}

// A block of bytes with a reference count. It starts with one reference, which belongs to whoever
// receives the pointer, and the recorder counts it as an object from constructor to destructor.
class CRecordingBuffer : public IBuffer
{
public:
    explicit CRecordingBuffer(std::vector<u8> bytes) : m_bytes(std::move(bytes))
    {
        CRecorder::instance().objectCreated();
    }
    u32 addRef() override { return ++m_references; }
    u32 release() override
    {
        // The new count is kept in a local because m_references no longer exists after "delete
        // this".
        const u32 left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    const void* getBufferPointer() override { return m_bytes.data(); }
    u32 getBufferSize() override { return static_cast<u32>(m_bytes.size()); }

private:
    // Private, so that the last release() is the only way to end the object; one on the stack or
    // deleted from outside does not compile.
    ~CRecordingBuffer() override { CRecorder::instance().objectDestroyed(); }
    u32 m_references = 1;
    std::vector<u8> m_bytes;
};

// Copies the text with a closing zero, so the buffer pointer can be read as a C string. The size
// counts that zero: "abc" gives 4 bytes.
IBuffer* recordedTextBuffer(const std::string& text)
{
    std::vector<u8> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return new CRecordingBuffer(std::move(bytes));
}

// The shortest program that still carries its version: the version token and END_TOKEN, 8 bytes in
// all. Instructions of the source are not encoded; codeVersion() needs no more than the first word
// to accept the result.
IBuffer* recordedCodeBuffer(u32 versionToken)
{
    const u32 words[2] = {versionToken, END_TOKEN};
    std::vector<u8> bytes(sizeof(words));
    std::memcpy(bytes.data(), words, sizeof(words));
    return new CRecordingBuffer(std::move(bytes));
}

// The upper half of the token tells the kind, the next byte the major and the lowest byte the
// minor number. A pixel token with 0x0200 in its lower half becomes "ps_2_0"; any kind other than
// pixel is named "vs".
std::string versionName(u32 token)
{
    const bool pixel = (token & 0xFFFF0000u) == PS_VERSION_TOKEN;
    return formatShaderText("%s_%u_%u", pixel ? "ps" : "vs", (token >> 8) & 0xFF, token & 0xFF);
}

// The version of a shader profile name ("vs_1_1", "ps.2.0"); false for
// anything else.
bool parseShaderVersion(const std::string& word, u32& token)
{
    // A name has exactly six characters: kind, separator, digit, the same separator again, then a
    // digit or a letter. "vs_1.1" is refused because it mixes the separators. On every refusal
    // token keeps the value it had.
    if (word.size() != 6 || (word.compare(0, 2, "vs") != 0 && word.compare(0, 2, "ps") != 0))
        return false;
    const c8 separator = word[2];
    if ((separator != '_' && separator != '.') || word[4] != separator)
        return false;
    // Extended profiles ("vs_2_a", "ps_2_b", "vs_2_x") count as their x.0.
    const bool extended = word[5] == 'a' || word[5] == 'b' || word[5] == 'x';
    // Both characters are checked before '0' is subtracted from them below. The casts are needed
    // because isdigit is undefined for a negative char.
    if (!std::isdigit(static_cast<unsigned char>(word[3])) ||
        (!extended && !std::isdigit(static_cast<unsigned char>(word[5]))))
        return false;
    const u32 major = static_cast<u32>(word[3] - '0');
    const u32 minor = extended ? 0u : static_cast<u32>(word[5] - '0');
    // Only the major number is limited, to 1 through 3, so "vs_0_1" and "ps_4_0" are both refused.
    if (major < 1 || major > 3)
        return false;
    token = shaderVersionToken(word[0] == 'p', major, minor);
    return true;
}

// The first word of a program that is not a comment, with its line.
std::string firstWord(const std::string& text, u32& line)
{
    line = 1;
    size_t i = 0;
    while (i < text.size())
    {
        const c8 c = text[i];
        if (c == '\n')
        {
            ++line;
            ++i;
        }
        else if (std::isspace(static_cast<unsigned char>(c)))
            ++i;
        else if (c == ';' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/'))
        {
            // Stops on the newline instead of passing it, so that the first branch of the loop
            // counts the line.
            while (i < text.size() && text[i] != '\n')
                ++i;
        }
        else
        {
            // A word runs up to the next white space, so a sign right behind it belongs to it:
            // "vs_1_1;" comes back whole and is then no known version.
            size_t end = i;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
                ++end;
            return text.substr(i, end - i);
        }
    }
    return std::string();
}

// Reads up to length or to the first zero, whichever comes first. A text without a terminator is
// therefore fine, and so is a length that counts the terminator. Null gives an empty program.
std::string programText(const c8* text, u32 length)
{
    if (!text)
        return std::string();
    return std::string(text, strnlen(text, length));
}

// Judges a program by its first word alone: a known version succeeds whatever follows it. The call
// is recorded in either case, with "?" for an unknown version, before the result is decided.
HResult assembleRecordedShader(const c8* text, u32 length, const void*, void*, u32, IBuffer** code, IBuffer** errors)
{
    CRecorder& recorder = CRecorder::instance();
    // The outputs are emptied before anything can fail, so that a caller never finds an old
    // pointer in them after an error.
    if (code)
        *code = nullptr;
    if (errors)
        *errors = nullptr;
    const std::string program = programText(text, length);
    u32 line = 1;
    const std::string word = firstWord(program, line);
    u32 token = 0;
    const bool known = parseShaderVersion(word, token);
    recorder.record(formatShaderText("D3DXAssembleShader(%s)", known ? versionName(token).c_str() : "?"));
    HResult result = recorder.resultOf("D3DXAssembleShader");
    // An unknown version only replaces a success; a failure chosen through the recorder keeps its
    // own code.
    if (!known && !failed(result))
        result = E_FAILED;
    if (failed(result))
    {
        // The program "foo" on the second line gives "(2): error X2000: syntax error : unexpected
        // token 'foo'". A failure chosen through the recorder uses the same text, and then names
        // the version word even though it is a known one.
        if (errors)
            *errors = recordedTextBuffer(formatShaderText("(%u): error X2000: syntax error : unexpected token '%s'",
                                                          line, word.empty() ? "end of file" : word.c_str()));
        return result;
    }
    // With libraryGivesNoCode set, the caller gets OK together with a null code buffer.
    if (code && !recorder.config.libraryGivesNoCode)
        *code = recordedCodeBuffer(token);
    return OK;
}

// Opens no file: it records the name, empties the outputs and answers ERR_NOTAVAILABLE every time,
// without asking the recorder for a result.
HResult assembleShaderFromFile(const c8* fileName, const void*, void*, u32, IBuffer** code, IBuffer** errors)
{
    CRecorder::instance().record(formatShaderText("D3DXAssembleShaderFromFileA(%s)", fileName ? fileName : "null"));
    if (code)
        *code = nullptr;
    if (errors)
        *errors = nullptr;
    return ERR_NOTAVAILABLE;
}

// The constants of a compiled program: one per "uniform" declaration, in
// the order declared, in registers from 0 (a 4x4 matrix takes four).
class CRecordingConstantTable : public IConstantTable
{
public:
    struct SConstant
    {
        std::string name;
        u32 registerIndex;
        u32 registerCount;
    };

    // The kind is kept because it decides later which of the device's two constant setters
    // receives the values.
    CRecordingConstantTable(bool pixel, std::vector<SConstant> constants)
        : m_pixel(pixel), m_constants(std::move(constants))
    {
        CRecorder::instance().objectCreated();
    }

    u32 addRef() override { return ++m_references; }
    u32 release() override
    {
        const u32 left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HResult getDesc(SConstantTableDesc* desc) override
    {
        if (!desc)
            return ERR_INVALIDCALL;
        desc->constants = static_cast<u32>(m_constants.size());
        return OK;
    }
    // The handle is the address of the element in m_constants. Constants have no members here, so
    // asking below a parent gives null, as does an index past the end.
    ConstantHandle getConstant(ConstantHandle parent, u32 index) override
    {
        return !parent && index < m_constants.size() ? &m_constants[index] : nullptr;
    }
    // The search follows the order of declaration, so the first of two constants with the same
    // name is the one found.
    ConstantHandle getConstantByName(ConstantHandle parent, const c8* name) override
    {
        if (parent || !name)
            return nullptr;
        for (const SConstant& constant : m_constants)
            if (constant.name == name)
                return &constant;
        return nullptr;
    }
    HResult getConstantDesc(ConstantHandle handle, SConstantDesc* descs, u32* count) override
    {
        // On entry count is the room in descs, on return the number written, which is always 1.
        // The name points into this table's own string, so it must not be used after the table's
        // last release.
        const SConstant* constant = find(handle);
        if (!constant || !descs || !count || *count == 0)
            return ERR_INVALIDCALL;
        descs[0].name = constant->name.c_str();
        descs[0].registerIndex = constant->registerIndex;
        descs[0].registerCount = constant->registerCount;
        *count = 1;
        return OK;
    }
    // Records the call and answers for it, but sends nothing to the device.
    HResult setDefaults(IDevice*) override
    {
        CRecorder& recorder = CRecorder::instance();
        recorder.record(formatShaderText("constants.setDefaults(%s)", m_pixel ? "ps" : "vs"));
        return recorder.resultOf("constants.setDefaults");
    }
    // Records the call before checking it, so a foreign handle still appears, as "?". A failure
    // chosen through the recorder comes before the argument checks, and neither kind of failure
    // reaches the device.
    HResult setFloatArray(IDevice* device, ConstantHandle handle, const f32* floats, u32 count) override
    {
        CRecorder& recorder = CRecorder::instance();
        const SConstant* constant = find(handle);
        recorder.record(
            formatShaderText("constants.setFloatArray(%s, %u)", constant ? constant->name.c_str() : "?", count));
        const HResult result = recorder.resultOf("constants.setFloatArray");
        if (failed(result))
            return result;
        if (!constant || !device || (!floats && count))
            return ERR_INVALIDCALL;
        // Whole registers of four floats, no more than the constant has.
        const u32 registers = std::min((count + 3) / 4, constant->registerCount);
        // Six floats for a float4x4 fill (6 + 3) / 4 = 2 registers, the last two values staying 0.
        // Sixteen floats for a one-register constant are cut to 1 register and 4 floats. The zero
        // fill keeps the device from reading past the caller's array.
        std::vector<f32> values(registers * 4, 0.0f);
        std::memcpy(values.data(), floats, sizeof(f32) * std::min<u32>(count, registers * 4));
        // The device's own answer is passed on, so a failure of its setter also fails this call.
        return m_pixel ? device->setPixelShaderConstantF(constant->registerIndex, values.data(), registers)
                       : device->setVertexShaderConstantF(constant->registerIndex, values.data(), registers);
    }

private:
    ~CRecordingConstantTable() override { CRecorder::instance().objectDestroyed(); }
    // Compares addresses and never reads through the handle, so a handle from another table gives
    // null instead of a wild read.
    const SConstant* find(ConstantHandle handle) const
    {
        for (const SConstant& constant : m_constants)
            if (handle == &constant)
                return &constant;
        return nullptr;
    }

    u32 m_references = 1;
    bool m_pixel;
    // Must not change after the constructor: handles and the names given out by getConstantDesc()
    // point into its elements.
    std::vector<SConstant> m_constants;
};

// Digits count as well, so a number such as "4" is a word of its own.
bool isWordChar(c8 c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The words of a program (identifiers and single signs).
std::vector<std::string> words(const std::string& text)
{
    // "uniform float4 c;" becomes "uniform", "float4", "c" and ";". Line comments are dropped, so
    // a declaration behind "//" is not seen. No word in the result is ever empty.
    std::vector<std::string> result;
    size_t i = 0;
    while (i < text.size())
    {
        if (std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        else if (text.compare(i, 2, "//") == 0)
        {
            while (i < text.size() && text[i] != '\n')
                ++i;
        }
        else if (isWordChar(text[i]))
        {
            size_t end = i;
            while (end < text.size() && isWordChar(text[end]))
                ++end;
            result.push_back(text.substr(i, end - i));
            i = end;
        }
        else
            result.push_back(text.substr(i++, 1));
    }
    return result;
}

// Translates nothing: it checks the profile and looks for the entry point, then builds the
// constant table from the "uniform" declarations. The call is recorded first, so that a refused
// one shows up too.
HResult compileShader(const c8* text, u32 length, const void*, void*, const c8* entryPoint, const c8* target, u32,
                      IBuffer** code, IBuffer** errors, IConstantTable** constants)
{
    CRecorder& recorder = CRecorder::instance();
    if (code)
        *code = nullptr;
    if (errors)
        *errors = nullptr;
    if (constants)
        *constants = nullptr;
    const std::string entry = entryPoint ? entryPoint : "";
    const std::string profile = target ? target : "";
    recorder.record(formatShaderText("D3DXCompileShader(%s, %s)", entry.c_str(), profile.c_str()));
    HResult result = recorder.resultOf("D3DXCompileShader");

    const std::vector<std::string> program = words(programText(text, length));
    std::string message;
    u32 token = 0;
    // parseShaderVersion() also takes the dotted form, but here a dot makes the profile invalid:
    // "vs_1_1" passes and "vs.1.1" does not.
    const bool knownProfile = profile.find('.') == std::string::npos && parseShaderVersion(profile, token);
    if (!knownProfile)
        message = "error X3523: invalid target - " + profile;
    else
    {
        bool found = false;
        // The entry point counts as found when its name stands directly before a "(". Writing i +
        // 1 < size() instead of subtracting keeps the bound from wrapping for an empty program. An
        // empty entry name matches no word and is reported as not found.
        for (size_t i = 0; i + 1 < program.size() && !found; ++i)
            found = program[i] == entry && program[i + 1] == "(";
        if (!found)
            message = "error X3501: '" + entry + "': entrypoint not found";
    }
    // As in the assembler, the checks only turn a success into a failure. The result code of a
    // failure chosen through the recorder stays.
    if (!message.empty() && !failed(result))
        result = E_FAILED;
    if (failed(result))
    {
        // The message of a failed check is preferred; the general text is for a failure chosen
        // through the recorder when the program itself passed.
        if (errors)
            *errors = recordedTextBuffer(message.empty() ? "error X3000: compilation failed" : message);
        return result;
    }

    std::vector<CRecordingConstantTable::SConstant> declared;
    u32 nextRegister = 0;
    // The type must follow "uniform" directly, and the name the type. A float4x4, a float3x3 and a
    // float4 declared in this order get registers 0 to 3, 4 to 6 and 7; any type other than the
    // two matrices takes one.
    for (size_t i = 0; i + 2 < program.size(); ++i)
        if (program[i] == "uniform")
        {
            const std::string& type = program[i + 1];
            const u32 count = type == "float4x4" ? 4u : type == "float3x3" ? 3u : 1u;
            declared.push_back({program[i + 2], nextRegister, count});
            nextRegister += count;
        }
    // The profile passed parseShaderVersion(), so it has a first character, and 'p' there means a
    // pixel shader.
    if (constants)
        *constants = new CRecordingConstantTable(profile[0] == 'p', std::move(declared));
    // Warnings arrive in the error buffer of a call that succeeds, so a filled buffer alone does
    // not mean failure.
    if (errors && !recorder.config.compilerWarnings.empty())
        *errors = recordedTextBuffer(recorder.config.compilerWarnings);
    if (code && !recorder.config.libraryGivesNoCode)
        *code = recordedCodeBuffer(token);
    return OK;
}

// Like assembleShaderFromFile(), this records the name and is never available; the constant table
// is emptied along with the other outputs.
HResult compileShaderFromFile(const c8* fileName, const void*, void*, const c8*, const c8*, u32, IBuffer** code,
                              IBuffer** errors, IConstantTable** constants)
{
    CRecorder::instance().record(formatShaderText("D3DXCompileShaderFromFileA(%s)", fileName ? fileName : "null"));
    if (code)
        *code = nullptr;
    if (errors)
        *errors = nullptr;
    if (constants)
        *constants = nullptr;
    return ERR_NOTAVAILABLE;
}

// A shader object of a version 9 device.
template <class Base>
class CRecordingShader : public Base
{
public:
    // The name joins the kind and a fresh serial, such as "vertexShader#3". Shader handles draw
    // from the same serials, so the recorded calls can tell one shader from another.
    CRecordingShader(const c8* kind, u32 version) : m_version(version)
    {
        CRecorder& recorder = CRecorder::instance();
        m_name = formatShaderText("%s#%u", kind, recorder.nextSerial());
        recorder.objectCreated();
    }
    u32 addRef() override { return ++m_references; }
    u32 release() override
    {
        const u32 left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    const std::string& name() const { return m_name; }
    u32 version() const { return m_version; }

private:
    ~CRecordingShader() override { CRecorder::instance().objectDestroyed(); }
    u32 m_references = 1;
    u32 m_version;
    std::string m_name;
};

using CRecordingVertexShader = CRecordingShader<IVertexShader>;
using CRecordingPixelShader = CRecordingShader<IPixelShader>;

// The version token of assembled code of the kind, or 0.
u32 codeVersion(const u32* code, bool pixel)
{
    // Only the first word is read. Code of the other kind gives 0 just as null does, and the
    // create calls take 0 as invalid code.
    if (!code)
        return 0;
    const u32 kind = code[0] & 0xFFFF0000u;
    return kind == (pixel ? PS_VERSION_TOKEN : VS_VERSION_TOKEN) ? code[0] : 0;
}
} // namespace

// Stands in for the lookup of a function in a loaded library, by exact names. The version 8
// library offers only D3DXAssembleShader, the version 9 one all four functions; anything else
// gives null.
void* CRecorder::findLibraryProc(const c8* moduleName, const c8* procName)
{
    if (!moduleName || !procName)
        return nullptr;
    const bool version9 = std::strcmp(moduleName, SHADER_LIBRARY_9) == 0;
    const bool version8 = std::strcmp(moduleName, SHADER_LIBRARY_8) == 0;
    if (!version9 && !version8)
        return nullptr;
    // The static_cast lets the compiler compare the function with the type its callers use. The
    // reinterpret_cast alone would accept any signature, and a mismatch would only show when the
    // function is called.
    if (std::strcmp(procName, "D3DXAssembleShader") == 0)
        return reinterpret_cast<void*>(static_cast<AssembleShaderProc>(&assembleRecordedShader));
    if (!version9)
        return nullptr;
    if (std::strcmp(procName, "D3DXAssembleShaderFromFileA") == 0)
        return reinterpret_cast<void*>(static_cast<AssembleShaderFromFileProc>(&assembleShaderFromFile));
    if (std::strcmp(procName, "D3DXCompileShader") == 0)
        return reinterpret_cast<void*>(static_cast<CompileShaderProc>(&compileShader));
    if (std::strcmp(procName, "D3DXCompileShaderFromFileA") == 0)
        return reinterpret_cast<void*>(static_cast<CompileShaderFromFileProc>(&compileShaderFromFile));
    return nullptr;
}

// Invalid code is recorded as "?" before it is refused. A failure from answer() goes ahead of
// ERR_INVALIDCALL, and the output is null after either. On success the caller owns the new
// object's single reference.
HResult CRecordingDevice::createVertexShader(const u32* code, IVertexShader** shader)
{
    const u32 token = codeVersion(code, false);
    const HResult result = answer("createVertexShader",
                                  formatShaderText("createVertexShader(%s)", token ? versionName(token).c_str() : "?"));
    if (shader)
        *shader = nullptr;
    if (failed(result))
        return result;
    if (!token || !shader)
        return ERR_INVALIDCALL;
    *shader = new CRecordingVertexShader("vertexShader", token);
    return OK;
}

// Follows createVertexShader() with the pixel kind: vertex code is recorded as "?" and refused.
HResult CRecordingDevice::createPixelShader(const u32* code, IPixelShader** shader)
{
    const u32 token = codeVersion(code, true);
    const HResult result = answer("createPixelShader",
                                  formatShaderText("createPixelShader(%s)", token ? versionName(token).c_str() : "?"));
    if (shader)
        *shader = nullptr;
    if (failed(result))
        return result;
    if (!token || !shader)
        return ERR_INVALIDCALL;
    *shader = new CRecordingPixelShader("pixelShader", token);
    return OK;
}

// The call is recorded even when the output pointer is null. The output is emptied before the
// result is looked at, so a failure leaves null there.
HResult CRecordingDevice::getVertexShaderObject(IVertexShader** shader)
{
    const HResult result = answer("getVertexShader", "getVertexShader()");
    if (!shader)
        return ERR_INVALIDCALL;
    *shader = nullptr;
    if (failed(result))
        return result;
    m_vertexShader.copyTo(shader);
    return OK;
}

// The cast requires an object made by createVertexShader(); another implementation of the
// interface must not be passed in. Null is allowed and is recorded as "null". A failed call leaves
// the earlier shader set.
HResult CRecordingDevice::setVertexShaderObject(IVertexShader* shader)
{
    const std::string name = shader ? static_cast<CRecordingVertexShader*>(shader)->name() : "null";
    const HResult result = answer("setVertexShader", "setVertexShader(" + name + ")");
    if (failed(result))
        return result;
    m_vertexShader = core::com_ptr<IVertexShader>::share(shader);
    return OK;
}

// The same rules hold here for objects from createPixelShader().
HResult CRecordingDevice::setPixelShaderObject(IPixelShader* shader)
{
    const std::string name = shader ? static_cast<CRecordingPixelShader*>(shader)->name() : "null";
    const HResult result = answer("setPixelShader", "setPixelShader(" + name + ")");
    if (failed(result))
        return result;
    m_pixelShader = core::com_ptr<IPixelShader>::share(shader);
    return OK;
}

// The declaration is used only for its stride, and a stride of 0 makes the call invalid. The
// handle is 0 after any failure.
HResult CRecordingDevice::createVertexShaderHandle(const u32* declaration, const u32* code, u32* handle, u32 usage)
{
    const u32 token = codeVersion(code, false);
    const u32 stride = getDeclarationStride(declaration);
    const HResult result =
        answer("createVertexShader", formatShaderText("createVertexShader(stride %u, %s, %u)", stride,
                                                      token ? versionName(token).c_str() : "?", usage));
    if (handle)
        *handle = 0;
    if (failed(result))
        return result;
    if (!token || !stride || !handle)
        return ERR_INVALIDCALL;
    CRecorder& recorder = CRecorder::instance();
    // The added bit keeps a handle from ever being 0, the value that means no shader: serial 5
    // gives 0x10005.
    const u32 serial = recorder.nextSerial();
    *handle = 0x10000u | serial;
    // The map entry is what makes the handle valid, and it holds the name for later records. No
    // C++ object stands behind it, so the recorder is told of the creation by hand, and the delete
    // call has to match it.
    m_vertexHandles[*handle] = formatShaderText("vertexShader#%u", serial);
    recorder.objectCreated();
    return OK;
}

// The pixel counterpart, without a declaration. Its handles live in a map of their own, so they
// mean nothing to deleteVertexShaderHandle().
HResult CRecordingDevice::createPixelShaderHandle(const u32* code, u32* handle)
{
    const u32 token = codeVersion(code, true);
    const HResult result = answer("createPixelShader",
                                  formatShaderText("createPixelShader(%s)", token ? versionName(token).c_str() : "?"));
    if (handle)
        *handle = 0;
    if (failed(result))
        return result;
    if (!token || !handle)
        return ERR_INVALIDCALL;
    CRecorder& recorder = CRecorder::instance();
    const u32 serial = recorder.nextSerial();
    *handle = 0x10000u | serial;
    m_pixelHandles[*handle] = formatShaderText("pixelShader#%u", serial);
    recorder.objectCreated();
    return OK;
}

// Handle 0 takes the current shader away. An unknown handle is recorded as "?" and then refused,
// with the earlier shader left in place.
HResult CRecordingDevice::setPixelShaderHandle(u32 handle)
{
    const auto found = m_pixelHandles.find(handle);
    const std::string name = handle == 0 ? "null" : found != m_pixelHandles.end() ? found->second : "?";
    const HResult result = answer("setPixelShader", "setPixelShader(" + name + ")");
    if (failed(result))
        return result;
    if (handle != 0 && found == m_pixelHandles.end())
        return ERR_INVALIDCALL;
    m_pixelHandle = handle;
    return OK;
}

// The name is looked up for the record before the entry goes away. A failed call or an unknown
// handle changes nothing, so the recorder's object count stays right.
HResult CRecordingDevice::deleteVertexShaderHandle(u32 handle)
{
    const auto found = m_vertexHandles.find(handle);
    const HResult result =
        answer("deleteVertexShader",
               "deleteVertexShader(" + (found != m_vertexHandles.end() ? found->second : std::string("?")) + ")");
    if (failed(result))
        return result;
    if (found == m_vertexHandles.end())
        return ERR_INVALIDCALL;
    m_vertexHandles.erase(found);
    // Deleting the current shader also unsets it, so that no handle without an entry stays
    // current.
    if (m_vertexHandle == handle)
        m_vertexHandle = 0;
    CRecorder::instance().objectDestroyed();
    return OK;
}

// Mirrors deleteVertexShaderHandle() on the pixel map and the current pixel handle.
HResult CRecordingDevice::deletePixelShaderHandle(u32 handle)
{
    const auto found = m_pixelHandles.find(handle);
    const HResult result =
        answer("deletePixelShader",
               "deletePixelShader(" + (found != m_pixelHandles.end() ? found->second : std::string("?")) + ")");
    if (failed(result))
        return result;
    if (found == m_pixelHandles.end())
        return ERR_INVALIDCALL;
    m_pixelHandles.erase(found);
    if (m_pixelHandle == handle)
        m_pixelHandle = 0;
    CRecorder::instance().objectDestroyed();
    return OK;
}

// A shader object goes before a handle. Without an object, a handle that is not in the map, 0
// among them, gives "null".
std::string CRecordingDevice::vertexShaderName() const
{
    if (m_vertexShader)
        return static_cast<CRecordingVertexShader*>(m_vertexShader.get())->name();
    const auto found = m_vertexHandles.find(m_vertexHandle);
    return found != m_vertexHandles.end() ? found->second : "null";
}

// Chooses between object and handle in the same way as vertexShaderName().
std::string CRecordingDevice::pixelShaderName() const
{
    if (m_pixelShader)
        return static_cast<CRecordingPixelShader*>(m_pixelShader.get())->name();
    const auto found = m_pixelHandles.find(m_pixelHandle);
    return found != m_pixelHandles.end() ? found->second : "null";
}
} // namespace ketra::video::d3d
