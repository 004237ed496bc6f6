// Throughput of the XML reader on a generated scene-like document, beside
// tinyxml2 and pugixml on the same bytes.  Each library parses the document
// and visits every element, attribute and text once.
#include "benchmarks/FloorRatio.h"
#include <benchmark/benchmark.h>

#include <string>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/io/BufferFile.h"
#include "engine/core/XmlReader.h"

#ifdef KETRA_HAVE_TINYXML2
#include <tinyxml2.h>
#endif
#ifdef KETRA_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

namespace
{
#if defined(__GLIBC__)
// The C library moves its threshold for mapping fresh pages up to the
// largest block freed so far, so a case's 4 MB buffers would be fresh pages
// or reused memory depending on which case ran before it.  Fixed thresholds
// let every case reuse the memory of its previous iteration.
[[maybe_unused]] const bool kFixedAllocatorThresholds = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    return true;
}();
#endif

// About 4 MB: nested nodes with properties, states and key frames, one
// element per line indented by tabs, as the engine writes scene files.
const std::string& sceneDocument()
{
    static const std::string document = [] {
        std::string out = "<?xml version=\"1.0\"?>\r\n<SceneNode Class=\"SceneNode\" Name=\"Root\">\r\n";
        for (int node = 0; out.size() < 4u * 1024 * 1024; ++node)
        {
            const std::string n = std::to_string(node);
            out += "\t<SceneNode Class=\"SpriteNode\" Name=\"Sprite" + n + "\">\r\n";
            out += "\t\t<Properties>\r\n";
            out += "\t\t\t<Vector2d Name=\"Position\" Value=\"" + n + ".5, -12.25\" />\r\n";
            out += "\t\t\t<Colorf Name=\"Tint\" Value=\"1, 0.5, 0.25, 1\" />\r\n";
            out += "\t\t\t<StringW Name=\"Text\" Value=\"Level &amp; score &lt;" + n + "&gt;\" />\r\n";
            out += "\t\t\t<AtlasTexture Name=\"Texture\" Value=\"images/atlas/menu.xml#button_" + n + "\" />\r\n";
            out += "\t\t</Properties>\r\n\t\t<States>\r\n\t\t\t<State Name=\"NavTo\" Duration=\"250\">\r\n";
            for (int k = 0; k < 4; ++k)
                out += "\t\t\t\t<KeyFrame Time=\"" + std::to_string(k * 80) + "\" Alpha=\"0." + std::to_string(k * 2) +
                       "\" Easing=\"QuadOut\" />\r\n";
            out += "\t\t\t</State>\r\n\t\t</States>\r\n\t\t<Comment>Sprite number " + n + "</Comment>\r\n";
            out += "\t</SceneNode>\r\n";
        }
        out += "</SceneNode>\r\n";
        return out;
    }();
    return document;
}

// Every name, value and text of the node the reader stands on.
size_t visitEveryText(ketra::io::IXmlReader& reader)
{
    size_t visited = reader.getNodeName().size();
    for (ketra::u32 i = 0; i < reader.getAttributeCount(); ++i)
        visited += reader.getAttributeName(i).size() + reader.getAttributeValue(i).size();
    return visited;
}

// As the engine's loaders read: each element's name and its "Name" and
// "Value" attributes looked up by name, nothing else.
size_t visitLookups(ketra::io::IXmlReader& reader)
{
    static const ketra::core::stringw nameKey(u"Name");
    static const ketra::core::stringw valueKey(u"Value");
    if (reader.getNodeType() != ketra::io::EXN_ELEMENT)
        return 0;
    return reader.getNodeName().size() + reader.getAttributeValue(nameKey).size() +
           reader.getAttributeValue(valueKey).size();
}

// Reads the document through the engine's reader, visiting each node.
template <size_t (*Visit)(ketra::io::IXmlReader&)>
void BM_Ketra(benchmark::State& state)
{
    using namespace ketra;
    std::string bytes = sceneDocument();
    size_t visited = 0;
    for (auto _ : state)
    {
        io::CBufferFile file(bytes.data(), static_cast<s32>(bytes.size()), core::stringw("scene.xml"), false);
        io::IXmlReader* reader = io::createXmlReader(&file);
        while (reader->read())
            visited += Visit(*reader);
        reader->drop();
    }
    benchmark::DoNotOptimize(visited);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Ketra<visitEveryText>)->Name("BM_KetraXmlReader")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ketra<visitLookups>)->Name("BM_KetraXmlReaderLookups")->Unit(benchmark::kMillisecond);

#ifdef KETRA_HAVE_TINYXML2
void visitTiny(const tinyxml2::XMLNode* node, size_t& visited)
{
    for (const tinyxml2::XMLNode* child = node->FirstChild(); child; child = child->NextSibling())
    {
        if (const char* value = child->Value())
            visited += std::char_traits<char>::length(value);
        if (const tinyxml2::XMLElement* element = child->ToElement())
            for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
                visited += std::char_traits<char>::length(a->Name()) + std::char_traits<char>::length(a->Value());
        visitTiny(child, visited);
    }
}

void BM_TinyXml2(benchmark::State& state)
{
    const std::string& bytes = sceneDocument();
    size_t visited = 0;
    for (auto _ : state)
    {
        tinyxml2::XMLDocument document;
        document.Parse(bytes.data(), bytes.size());
        visitTiny(&document, visited);
    }
    benchmark::DoNotOptimize(visited);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_TinyXml2)->Unit(benchmark::kMillisecond);
#endif

#ifdef KETRA_HAVE_PUGIXML
void visitPugi(const pugi::xml_node& node, size_t& visited)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    {
        visited += std::char_traits<char>::length(child.name()) + std::char_traits<char>::length(child.value());
        for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute())
            visited += std::char_traits<char>::length(a.name()) + std::char_traits<char>::length(a.value());
        visitPugi(child, visited);
    }
}

// Parses the document and walks it with the given visit.
template <void (*Visit)(const pugi::xml_node&, size_t&)>
void BM_Pugi(benchmark::State& state)
{
    const std::string& bytes = sceneDocument();
    size_t visited = 0;
    for (auto _ : state)
    {
        pugi::xml_document document;
        document.load_buffer(bytes.data(), bytes.size());
        Visit(document, visited);
    }
    benchmark::DoNotOptimize(visited);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Pugi<visitPugi>)->Name("BM_PugiXml")->Unit(benchmark::kMillisecond);
KETRA_FLOOR_RATIO("XML reader, 4 MB scene document (vs pugixml)", "BM_KetraXmlReader", "BM_PugiXml", 1.1);

void visitPugiLookups(const pugi::xml_node& node, size_t& visited)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    {
        if (child.type() != pugi::node_element)
            continue;
        visited += std::char_traits<char>::length(child.name()) +
                   std::char_traits<char>::length(child.attribute("Name").value()) +
                   std::char_traits<char>::length(child.attribute("Value").value());
        visitPugiLookups(child, visited);
    }
}

BENCHMARK(BM_Pugi<visitPugiLookups>)->Name("BM_PugiXmlLookups")->Unit(benchmark::kMillisecond);
KETRA_FLOOR_RATIO("XML reader, 4 MB scene document, loaders' look-ups by name (vs pugixml)",
                  "BM_KetraXmlReaderLookups", "BM_PugiXmlLookups", 1.1);
#endif
} // namespace

KETRA_BENCHMARK_MAIN_WITH_RATIOS()
