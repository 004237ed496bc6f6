#include "tools/datagen/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <span>

#include <vorbis/vorbisenc.h>

namespace datagen
{
namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A small deterministic generator (the same numbers on every machine).
struct Random
{
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double unit() { return (next() >> 8) / 16777216.0; }
    double noise() { return unit() * 2.0 - 1.0; }
};

uint32_t hashName(const std::string& text)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : text)
        h = (h ^ c) * 16777619u;
    return h;
}

double midiToHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

std::vector<double> numbers(const std::string& text)
{
    std::vector<double> out;
    const char* p = text.c_str();
    char* end = nullptr;
    while (*p)
    {
        const double v = std::strtod(p, &end);
        if (end == p)
        {
            ++p;
            continue;
        }
        out.push_back(v);
        p = end;
    }
    return out;
}

using Partials = std::vector<std::pair<double, double>>;

// The shape of a tone that does not depend on its pitch, as curves over the
// sample index: the attack's ramp times the decay, and each partial's own
// fading.  A stored value is the very number working it out again gives, so
// tones read the curves they share instead of calling exp for every sample.
void envelopeCurve(double attack, double decay, size_t length, std::vector<double>& curve)
{
    curve.reserve(length);
    for (size_t i = curve.size(); i < length; ++i)
    {
        const double t = static_cast<double>(i) / kSampleRate;
        curve.push_back((t < attack ? t / attack : 1.0) * std::exp(-t / decay));
    }
}

// The fading of a partial of the given frequency ratio over its first
// `length` samples, kept for the whole run (a handful of ratios occur).
const double* partialFade(double ratio, size_t length)
{
    static std::map<double, std::vector<double>> fades;
    std::vector<double>& curve = fades[ratio];
    curve.reserve(length);
    for (size_t i = curve.size(); i < length; ++i)
    {
        const double t = static_cast<double>(i) / kSampleRate;
        curve.push_back(std::exp(-t * (ratio - 1.0) * 0.8));
    }
    return curve.data();
}

// The length in samples of a tone with this attack and decay.
size_t toneLength(double attack, double decay)
{
    return static_cast<size_t>((attack + decay * 6.0) * kSampleRate);
}

// One tone of partials (frequency ratio, amplitude) with a short attack and
// an exponential decay (the envelope, at least `length` long), as the
// `length` samples it adds.
void toneSamples(double hz, double gain, const Partials& partials, const double* envelope, size_t length,
                 float* samples)
{
    std::vector<const double*> fades;
    for (const auto& partial : partials)
        fades.push_back(partialFade(partial.first, length));
    for (size_t i = 0; i < length; ++i)
    {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0;
        for (size_t p = 0; p < partials.size(); ++p)
            v += partials[p].second * std::sin(kTwoPi * hz * partials[p].first * t) * fades[p][i];
        samples[i] = static_cast<float>(gain * envelope[i] * v);
    }
}

// Adds a tone's samples from the start time on; with wrap the tail continues
// at the buffer's start, so loops join without a seam.
void addSamples(std::vector<float>& out, double start, std::span<const float> samples, bool wrap)
{
    const size_t n = out.size();
    const size_t first = static_cast<size_t>(start * kSampleRate);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        size_t at = first + i;
        if (at >= n)
        {
            if (!wrap || n == 0)
                break;
            at %= n;
        }
        out[at] += samples[i];
    }
}

void addTone(std::vector<float>& out, double start, double hz, double decay, double gain, const Partials& partials,
             bool wrap, double attack = 0.004)
{
    // Without wrap nothing past the buffer's end is made.
    const size_t first = static_cast<size_t>(start * kSampleRate);
    const size_t most = wrap ? SIZE_MAX : out.size() - std::min(first, out.size());
    const size_t length = std::min(most, toneLength(attack, decay));
    // The envelope and the samples are made in storage kept from one tone
    // to the next.
    static std::vector<double> envelope;
    static std::vector<float> samples;
    envelope.clear();
    envelopeCurve(attack, decay, length, envelope);
    samples.resize(length);
    toneSamples(hz, gain, partials, envelope.data(), length, samples.data());
    addSamples(out, start, samples, wrap);
}

// The tones of a piece of music, each made once: a chord's pad, the bass and
// the melody's notes come back bar after bar, and adding the kept samples
// gives the very same sums as making them again.  A bank serves one piece
// after another: the tones and their envelopes lie in blocks the next piece
// writes over, so the run maps that memory once, not for every piece.
class ToneBank
{
public:
    // Forgets the tones and envelopes of the piece before.
    void startPiece()
    {
        m_tones.clear();
        m_block = 0;
        m_used = 0;
        for (Envelope& envelope : m_envelopes)
            envelope.used = false;
    }

    std::span<const float> tone(double hz, double decay, double gain, const Partials& partials, double attack)
    {
        const Key key{hz, decay, gain, attack, &partials};
        auto found = m_tones.find(key);
        if (found == m_tones.end())
        {
            const size_t length = toneLength(attack, decay);
            float* samples = place(length);
            toneSamples(hz, gain, partials, envelope(attack, decay, length), length, samples);
            found = m_tones.emplace(key, std::span<const float>(samples, length)).first;
        }
        return found->second;
    }

private:
    struct Block
    {
        std::unique_ptr<float[]> samples;
        size_t size = 0;
    };
    struct Envelope
    {
        double attack = 0, decay = 0;
        bool used = false;
        std::vector<double> curve;
    };

    // Room for a tone's samples after the piece's tones so far: in the
    // current block, else the next (one too small for the tone is replaced).
    float* place(size_t length)
    {
        if (m_block < m_blocks.size() && m_blocks[m_block].size - m_used < length)
        {
            ++m_block;
            m_used = 0;
        }
        if (m_block == m_blocks.size())
            m_blocks.emplace_back();
        Block& block = m_blocks[m_block];
        if (block.size < length)
        {
            block.size = std::max<size_t>(length, kBlockSamples);
            block.samples = std::make_unique_for_overwrite<float[]>(block.size);
        }
        float* samples = block.samples.get() + m_used;
        m_used += length;
        return samples;
    }

    // The piece's envelope of this attack and decay, made in the storage of
    // one the piece before used.
    const double* envelope(double attack, double decay, size_t length)
    {
        Envelope* chosen = nullptr;
        for (Envelope& envelope : m_envelopes)
            if (envelope.used && envelope.attack == attack && envelope.decay == decay)
                chosen = &envelope;
        for (Envelope& envelope : m_envelopes)
            if (!chosen && !envelope.used)
            {
                chosen = &envelope;
                chosen->curve.clear();
            }
        if (!chosen)
            chosen = &m_envelopes.emplace_back();
        chosen->attack = attack;
        chosen->decay = decay;
        chosen->used = true;
        envelopeCurve(attack, decay, length, chosen->curve);
        return chosen->curve.data();
    }

    struct Key
    {
        double hz, decay, gain, attack;
        const Partials* partials;
        auto operator<=>(const Key&) const = default;
    };
    // A block holds about twenty seconds, a few pad tones.
    static constexpr size_t kBlockSamples = size_t{1} << 19;
    std::map<Key, std::span<const float>> m_tones;
    std::vector<Block> m_blocks;
    size_t m_block = 0;
    size_t m_used = 0;
    std::vector<Envelope> m_envelopes;
};

void normalise(std::vector<float>& samples, double peak)
{
    float largest = 0;
    for (float s : samples)
        largest = std::max(largest, std::fabs(s));
    if (largest <= 0)
        return;
    const float k = static_cast<float>(peak / largest);
    for (float& s : samples)
        s *= k;
}

// Fades the very ends of a one-shot so it starts and stops without a click.
void softEnds(std::vector<float>& samples)
{
    const size_t fade = std::min<size_t>(samples.size() / 2, kSampleRate / 200);
    for (size_t i = 0; i < fade; ++i)
    {
        const float k = static_cast<float>(i) / static_cast<float>(fade);
        samples[i] *= k;
        samples[samples.size() - 1 - i] *= k;
    }
}

void lowPass(std::vector<float>& samples, double cutoffHz, bool wrap)
{
    const double a = 1.0 - std::exp(-kTwoPi * cutoffHz / kSampleRate);
    double y = 0;
    // A loop runs the filter over its end first so its start continues it.
    if (wrap)
        for (size_t i = samples.size() - std::min<size_t>(samples.size(), kSampleRate); i < samples.size(); ++i)
            y += a * (samples[i] - y);
    for (float& s : samples)
    {
        y += a * (s - y);
        s = static_cast<float>(y);
    }
}

const Partials kPluck{{1, 1.0}, {2, 0.35}, {3, 0.15}, {4, 0.05}};
const Partials kBell{{1, 1.0}, {2.76, 0.45}, {5.4, 0.2}, {8.93, 0.08}};
const Partials kPad{{1, 1.0}, {2, 0.25}, {3, 0.08}};

void music(const XmlElement& cue, std::vector<float>& out)
{
    const double root = cue.getNumber("Root", 60);
    const double tempo = std::clamp(cue.getNumber("Tempo", 96), 40.0, 200.0);
    const int bars = std::clamp(static_cast<int>(cue.getNumber("Bars", 12)), 1, 64);
    Random random(static_cast<uint32_t>(cue.getNumber("Seed", 1)));
    const double beat = 60.0 / tempo;
    out.assign(static_cast<size_t>(bars * 4 * beat * kSampleRate), 0.0f);

    // Chord roots as scale steps of the major key (I, IV, V, vi ...).
    static const int kScale[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int kProgressions[4][4] = {{0, 4, 5, 3}, {0, 3, 4, 3}, {0, 5, 3, 4}, {0, 3, 0, 4}};
    const int* progression = kProgressions[random.next() % 4];
    auto degree = [&](int step) { return kScale[((step % 7) + 7) % 7] + 12 * (step >= 0 ? step / 7 : (step - 6) / 7); };

    // One bank for every piece of the run.
    static ToneBank tones;
    tones.startPiece();
    int melodyStep = 7 + 2; // the third above the octave
    for (int bar = 0; bar < bars; ++bar)
    {
        const int chord = progression[bar % 4];
        const double barStart = bar * 4 * beat;
        // Soft pad: the triad held for the bar.
        for (int tone : {0, 2, 4})
            addSamples(out, barStart,
                       tones.tone(midiToHz(root - 12 + degree(chord + tone)), beat * 2.2, 0.10, kPad, 0.25), true);
        // Bass on beats one and three.
        for (int b : {0, 2})
            addSamples(out, barStart + b * beat,
                       tones.tone(midiToHz(root - 24 + degree(chord)), beat * 0.9, 0.22, kPluck, 0.004), true);
        // Melody: eighth notes walking over the chord, with rests.
        for (int eighth = 0; eighth < 8; ++eighth)
        {
            if (random.unit() < (eighth % 2 ? 0.55 : 0.25))
                continue;
            const int move = static_cast<int>(random.next() % 5) - 2;
            melodyStep = std::clamp(melodyStep + move, 4, 14);
            // Strong beats land on a chord tone.
            if (eighth % 4 == 0)
            {
                const int rel = ((melodyStep - chord) % 7 + 7) % 7;
                if (rel != 0 && rel != 2 && rel != 4)
                    melodyStep += rel == 6 ? 1 : -1;
            }
            addSamples(out, barStart + eighth * beat * 0.5,
                       tones.tone(midiToHz(root + degree(melodyStep)), beat * 0.6, 0.16,
                                  eighth % 4 == 0 ? kBell : kPluck, 0.004),
                       true);
        }
    }
    lowPass(out, 3200, true);
}

void ambient(const XmlElement& cue, std::vector<float>& out, Random& random)
{
    const double length = std::clamp(cue.getNumber("Length", 20), 2.0, 60.0);
    const double centre = cue.getNumber("Pitch", 400);
    const int chirps = std::clamp(static_cast<int>(cue.getNumber("Chirps", 0)), 0, 200);
    out.assign(static_cast<size_t>(length * kSampleRate), 0.0f);
    const size_t n = out.size();
    // Breathing noise: a low-passed noise whose level follows slow waves
    // that fit the loop a whole number of times.
    double y1 = 0, y2 = 0;
    const double a = 1.0 - std::exp(-kTwoPi * centre / kSampleRate);
    std::vector<float> noise(n + kSampleRate);
    for (float& s : noise)
    {
        y1 += a * (random.noise() - y1);
        y2 += a * (y1 - y2);
        s = static_cast<float>(y2);
    }
    // Cross-fade the extra second into the start so the loop has no seam.
    for (size_t i = 0; i < n; ++i)
    {
        double v = noise[i];
        if (i < static_cast<size_t>(kSampleRate))
        {
            const double k = static_cast<double>(i) / kSampleRate;
            v = v * k + noise[n + i] * (1.0 - k);
        }
        const double t = static_cast<double>(i) / n;
        const double swell = 0.6 + 0.25 * std::sin(kTwoPi * 2 * t) + 0.15 * std::sin(kTwoPi * 5 * t + 1.0);
        out[i] = static_cast<float>(v * swell);
    }
    normalise(out, 0.5);
    // Bird-like chirps or drops: short rising sine sweeps.
    for (int c = 0; c < chirps; ++c)
    {
        const double start = random.unit() * length;
        const double hz = centre * (4.0 + random.unit() * 4.0);
        const size_t first = static_cast<size_t>(start * kSampleRate);
        const size_t len = static_cast<size_t>(0.09 * kSampleRate);
        double phase = 0;
        for (size_t i = 0; i < len; ++i)
        {
            const double t = static_cast<double>(i) / len;
            phase += kTwoPi * hz * (1.0 + 0.5 * t) / kSampleRate;
            out[(first + i) % n] += static_cast<float>(0.25 * std::sin(std::numbers::pi * t) * std::sin(phase));
        }
    }
}
} // namespace

bool synthesiseCue(const XmlElement& cue, std::vector<float>& out)
{
    const std::string recipe = cue.get("Recipe", "pluck");
    const std::string name = cue.get("Name");
    Random random(hashName(name) ^ static_cast<uint32_t>(cue.getNumber("Seed", 0)));
    const double gain = std::clamp(cue.getNumber("Gain", 0.5), 0.05, 0.95);
    out.clear();
    if (recipe == "pluck" || recipe == "bell")
    {
        std::vector<double> notes = numbers(cue.get("Notes", "72"));
        const double gap = cue.getNumber("Gap", 0.08);
        const double length = std::clamp(cue.getNumber("Length", recipe == "bell" ? 1.0 : 0.35), 0.05, 8.0);
        out.assign(static_cast<size_t>((length + gap * static_cast<double>(notes.size())) * kSampleRate), 0.0f);
        for (size_t i = 0; i < notes.size(); ++i)
            addTone(out, gap * static_cast<double>(i), midiToHz(notes[i]), length / 5.0, 1.0,
                    recipe == "bell" ? kBell : kPluck, false);
        lowPass(out, 5000, false);
        normalise(out, gain);
        softEnds(out);
    }
    else if (recipe == "knock")
    {
        const double pitch = cue.getNumber("Pitch", 180);
        const double length = std::clamp(cue.getNumber("Length", 0.18), 0.05, 2.0);
        const int hits = std::clamp(static_cast<int>(cue.getNumber("Hits", 1)), 1, 8);
        const double gap = cue.getNumber("Gap", 0.12);
        out.assign(static_cast<size_t>((length + gap * (hits - 1)) * kSampleRate), 0.0f);
        for (int h = 0; h < hits; ++h)
        {
            const size_t first = static_cast<size_t>(gap * h * kSampleRate);
            double phase = 0;
            for (size_t i = 0; first + i < out.size(); ++i)
            {
                const double t = static_cast<double>(i) / kSampleRate;
                const double hz = pitch * (1.0 + 0.6 * std::exp(-t / 0.01));
                phase += kTwoPi * hz / kSampleRate;
                const double body = std::sin(phase) * std::exp(-t / (length / 5.0));
                const double click = random.noise() * std::exp(-t / 0.004) * 0.4;
                out[first + i] += static_cast<float>(body + click);
            }
        }
        lowPass(out, 2500, false);
        normalise(out, gain);
        softEnds(out);
    }
    else if (recipe == "whoosh")
    {
        const double centre = cue.getNumber("Pitch", 900);
        const double length = std::clamp(cue.getNumber("Length", 0.6), 0.1, 4.0);
        out.assign(static_cast<size_t>(length * kSampleRate), 0.0f);
        double y1 = 0, y2 = 0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const double t = static_cast<double>(i) / static_cast<double>(out.size());
            const double cutoff = centre * (0.4 + 1.2 * std::sin(std::numbers::pi * t));
            const double a = 1.0 - std::exp(-kTwoPi * cutoff / kSampleRate);
            y1 += a * (random.noise() - y1);
            y2 += a * (y1 - y2);
            const double envelope = std::pow(std::sin(std::numbers::pi * t), 2.0);
            out[i] = static_cast<float>(y2 * envelope);
        }
        normalise(out, gain);
    }
    else if (recipe == "music")
    {
        music(cue, out);
        normalise(out, gain);
    }
    else if (recipe == "ambient")
    {
        ambient(cue, out, random);
        normalise(out, gain);
    }
    else
    {
        fail(name + ": unknown recipe " + recipe);
        return false;
    }
    return !out.empty();
}

namespace
{
void putWav16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void putWav32(std::vector<uint8_t>& b, uint32_t v)
{
    putWav16(b, v & 0xFFFF);
    putWav16(b, v >> 16);
}

bool writeWav(const fs::path& file, const std::vector<float>& samples)
{
    std::vector<uint8_t> b;
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    b.reserve(44 + static_cast<size_t>(dataSize));
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    putWav32(b, 36 + dataSize);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putWav32(b, 16);
    putWav16(b, 1);
    putWav16(b, 1);
    putWav32(b, kSampleRate);
    putWav32(b, kSampleRate * 2);
    putWav16(b, 2);
    putWav16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    putWav32(b, dataSize);
    for (float s : samples)
    {
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        putWav16(b, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(v))));
    }
    return writeBytes(file, b.data(), b.size());
}

bool writeOgg(const fs::path& file, const std::vector<float>& samples, uint32_t serial)
{
    std::vector<uint8_t> bytes;
    auto putPage = [&](const ogg_page& page) {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    };
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, kSampleRate, 0.1f) != 0)
    {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number keeps the file the same on every run.
    ogg_stream_init(&stream, static_cast<int>(serial & 0x7FFFFFFF));
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        putPage(page);

    size_t position = 0;
    bool ended = false;
    while (!ended)
    {
        const size_t chunk = std::min<size_t>(4096, samples.size() - position);
        if (chunk == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            std::memcpy(buffer[0], samples.data() + position, chunk * sizeof(float));
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            position += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    putPage(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        if (chunk == 0)
            ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        putPage(page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return writeBytes(file, bytes.data(), bytes.size());
}
} // namespace

bool buildSounds(const fs::path& soundsList, const fs::path& assetsFolder)
{
    if (!fs::exists(soundsList))
        return true;
    std::vector<XmlElement> elements;
    if (!readXmlElements(soundsList, elements))
    {
        fail(soundsList.string() + ": cannot read");
        return false;
    }
    bool ok = true;
    std::map<std::string, bool> seen;
    std::string pack = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SoundPack>\n";
    size_t count = 0;
    // Each cue is made in the storage of the one before.
    std::vector<float> samples;
    for (const XmlElement& cue : elements)
    {
        if (cue.name != "Cue")
            continue;
        const std::string name = cue.get("Name");
        if (name.empty() || seen[name])
        {
            fail("Sounds.xml: cue without a name or named twice: " + name);
            ok = false;
            continue;
        }
        seen[name] = true;
        if (!synthesiseCue(cue, samples))
        {
            ok = false;
            continue;
        }
        const std::string recipe = cue.get("Recipe", "pluck");
        const bool long_ = recipe == "music" || recipe == "ambient";
        const std::string file = long_ ? "music/" + name + ".ogg" : "sounds/" + name + ".wav";
        const bool written =
            long_ ? writeOgg(assetsFolder / file, samples, hashName(name)) : writeWav(assetsFolder / file, samples);
        if (!written)
        {
            fail(file + ": cannot write");
            ok = false;
            continue;
        }
        pack += "\t<SoundCue Name=\"" + xmlEscape(name) + "\" GroupID=\"" + cue.get("Group", "0") + "\"";
        if (cue.has("Vol"))
            pack += " Vol=\"" + xmlEscape(cue.get("Vol")) + "\"";
        if (cue.get("Loop") == "true")
            pack += " Loop=\"true\"";
        pack += ">\n\t\t<Sound Filename=\"" + (long_ ? "../" + file : name + ".wav") + "\"/>\n\t</SoundCue>\n";
        ++count;
    }
    pack += "</SoundPack>\n";
    if (!writeText(assetsFolder / "sounds/SoundPack.xml", pack))
    {
        fail("sounds/SoundPack.xml: cannot write");
        ok = false;
    }
    std::printf("sounds: %zu cues\n", count);
    return ok;
}
} // namespace datagen
