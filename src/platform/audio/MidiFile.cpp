/*
 * Turns the bytes of a MIDI file into notes timed in seconds and, when asked, into 16-bit samples.
 * Parse gathers the events of all tracks by absolute tick, sorts them into one sequence and walks
 * it once, so a tempo change in one track also times the notes of the others. Render adds each
 * note to a shared float buffer through Drum or Tone and converts the sum at the end. LoadClip
 * does all this at once, while LoadUnvoicedClip stops after parsing and hands back the song for a
 * later Render.
 */
#include "platform/audio/MidiFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>

namespace vh::Midi {

namespace {

// A cursor over part of the bytes. A read at `end` gives 0 and clears `ok`, which stays cleared,
// so a caller can read several fields and test once. The bytes are held by reference and must
// outlive the reader.
struct Reader {
    const std::vector<uint8_t>& b;
    size_t pos;
    size_t end;
    bool ok = true;

    uint8_t U8() {
        if (pos >= end) {
            ok = false;
            return 0;
        }
        return b[pos++];
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | U8();
        return v;
    }
    uint16_t U16() { return static_cast<uint16_t>((U8() << 8) | U8()); }
    // Each byte adds seven bits, and a set high bit says another follows: 0x81 0x48 gives 1 * 128
    // + 72 = 200. A fourth byte that still asks for more clears `ok`.
    uint32_t VarLen() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t c = U8();
            v = (v << 7) | (c & 0x7f);
            if (!(c & 0x80))
                return v;
        }
        ok = false;
        return v;
    }
};

struct RawEvent {
    uint64_t tick;
    int order; // file order, so equal ticks keep their sequence
    uint8_t status;
    uint8_t a, b;
    uint32_t tempo; // for tempo meta events
};

Error Bad(std::string_view file, const std::string& reason) {
    return Error{std::string(file) + ": " + reason};
}

} // namespace

ErrorOr<MidiSong> Parse(const std::vector<uint8_t>& bytes, std::string_view fileName) {
    Reader r{bytes, 0, bytes.size()};
    if (bytes.size() < 14 || r.U32() != 0x4d546864u)
        return Bad(fileName, "not a MIDI file (no MThd header)");
    uint32_t headerLength = r.U32();
    uint16_t format = r.U16();
    uint16_t tracks = r.U16();
    uint16_t division = r.U16();
    if (headerLength < 6 || format > 1)
        return Bad(fileName, "only MIDI formats 0 and 1 are played");
    if (division & 0x8000)
        return Bad(fileName, "time-code divisions are not supported");
    // The division is a divisor in secondsPerTick below.
    if (division == 0)
        return Bad(fileName, "a division of 0 ticks per beat");
    r.pos = 8 + headerLength;

    std::vector<RawEvent> events;
    int order = 0;
    for (int t = 0; t < tracks; ++t) {
        if (r.pos + 8 > bytes.size() || r.U32() != 0x4d54726bu)
            return Bad(fileName, "track " + std::to_string(t) + " has no MTrk header");
        uint32_t length = r.U32();
        if (r.pos + length > bytes.size())
            return Bad(fileName, "track " + std::to_string(t) + " runs past the end of the file");
        Reader tr{bytes, r.pos, r.pos + length};
        // The outer reader skips the whole chunk now. Events are read through `tr`, whose end is
        // the chunk's, so the next track is found whatever this one holds.
        r.pos += length;
        uint64_t tick = 0;
        uint8_t running = 0;
        while (tr.ok && tr.pos < tr.end) {
            tick += tr.VarLen();
            uint8_t status = tr.U8();
            // A byte below 0x80 is already data, and the previous channel status holds again.
            // After 90 3C 64, the bytes 3E 64 behind the next delta time start key 62. Stepping
            // back lets the byte be read again as the first data byte.
            if (status < 0x80) {
                if (!running)
                    return Bad(fileName, "track " + std::to_string(t) + ": data byte without a status");
                --tr.pos;
                status = running;
            }
            if (status == 0xff) {
                uint8_t type = tr.U8();
                uint32_t len = tr.VarLen();
                if (tr.pos + len > tr.end)
                    return Bad(fileName, "track " + std::to_string(t) + ": meta event past the track's end");
                if (type == 0x51 && len == 3) {
                    // Microseconds per beat, high byte first: 07 A1 20 is 500000, or 120 beats per
                    // minute.
                    uint32_t tempo =
                        (static_cast<uint32_t>(bytes[tr.pos]) << 16) | (bytes[tr.pos + 1] << 8) | bytes[tr.pos + 2];
                    events.push_back({tick, order++, 0xff, 0x51, 0, tempo});
                } else if (type == 0x2f) {
                    // Kept only for its tick: it carries the song's length on to the track's end
                    // when that lies after the last note.
                    events.push_back({tick, order++, 0xff, 0x2f, 0, 0});
                }
                tr.pos += len;
                continue;
            }
            if (status == 0xf0 || status == 0xf7) {
                uint32_t len = tr.VarLen();
                tr.pos += len;
                continue;
            }
            running = status;
            uint8_t kind = status & 0xf0;
            uint8_t a = tr.U8();
            // Program change and channel pressure have a single data byte; reading a second would
            // swallow the next delta time.
            uint8_t b = (kind == 0xc0 || kind == 0xd0) ? 0 : tr.U8();
            events.push_back({tick, order++, status, a, b, 0});
        }
        if (!tr.ok)
            return Bad(fileName, "track " + std::to_string(t) + " ends in the middle of an event");
    }

    // Every track counts from tick 0, so this merges them. On equal ticks the earlier track's
    // events come first.
    std::stable_sort(events.begin(), events.end(), [](const RawEvent& x, const RawEvent& y) {
        return x.tick != y.tick ? x.tick < y.tick : x.order < y.order;
    });
    MidiSong song;
    double seconds = 0.0;
    uint64_t lastTick = 0;
    double secondsPerTick = 0.5 / division; // 120 beats per minute until told otherwise
    std::array<int, 16> program{};
    std::map<std::pair<int, int>, std::vector<size_t>> sounding;
    for (const RawEvent& e : events) {
        // Time advances at the tempo in force before this event, so a tempo change counts only
        // from its own tick on. With 480 ticks per beat at the starting tempo, 960 ticks add one
        // second.
        seconds += static_cast<double>(e.tick - lastTick) * secondsPerTick;
        lastTick = e.tick;
        if (e.status == 0xff) {
            if (e.a == 0x51 && e.tempo > 0)
                secondsPerTick = e.tempo / 1e6 / division;
            continue;
        }
        int channel = e.status & 0x0f;
        int kind = e.status & 0xf0;
        if (kind == 0xc0) {
            program[static_cast<size_t>(channel)] = e.a;
        } else if (kind == 0x90 && e.b > 0) {
            song.notes.push_back(
                {static_cast<float>(seconds), 0.0f, channel, e.a, e.b, program[static_cast<size_t>(channel)]});
            // Indices rather than pointers, since the vector of notes moves its contents as it
            // grows.
            sounding[{channel, e.a}].push_back(song.notes.size() - 1);
        } else if (kind == 0x80 || kind == 0x90) {
            // A note-on with velocity 0 is a release too. When a key was struck more than once,
            // the oldest open note ends first; a release with nothing open is ignored.
            auto& open = sounding[{channel, e.a}];
            if (!open.empty()) {
                MidiNote& n = song.notes[open.front()];
                n.duration = static_cast<float>(seconds) - n.start;
                open.erase(open.begin());
            }
        }
    }
    // A note never released ends with the song.
    for (auto& [key, open] : sounding) {
        for (size_t i : open)
            song.notes[i].duration = static_cast<float>(seconds) - song.notes[i].start;
    }
    song.length = static_cast<float>(seconds);
    return song;
}

ErrorOr<MidiSong> Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Error{file.string() + ": cannot be read"};
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(bytes, file.string());
}

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Key 69 is 440 Hz and twelve keys make an octave, so key 57 gives 220 Hz.
float KeyHz(int key) {
    return 440.0f * std::pow(2.0f, static_cast<float>(key - 69) / 12.0f);
}

// The key alone picks the sound and its length; the note's duration is not used. A kick is a sine
// falling from 135 Hz towards 45 Hz, a snare is smoothed noise, and other keys give a short tick
// of noise with its low part taken out.
void Drum(std::vector<float>& mix, int rate, const MidiNote& n) {
    size_t first = static_cast<size_t>(n.start * static_cast<float>(rate));
    float gain = static_cast<float>(n.velocity) / 127.0f;
    bool kick = n.key == 35 || n.key == 36;
    bool snare = n.key == 38 || n.key == 40 || n.key == 39;
    float length = kick ? 0.25f : snare ? 0.18f : 0.05f;
    size_t count = static_cast<size_t>(length * static_cast<float>(rate));
    // Seeded from key and start frame, so hits differ from each other while the same song renders
    // to the same samples every time.
    uint32_t seed = 0x2545f491u ^ static_cast<uint32_t>(n.key * 7919 + first);
    float phase = 0.0f, low = 0.0f;
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        seed = seed * 1664525u + 1013904223u;
        float white = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
        float s;
        if (kick) {
            phase += kTwoPi * (45.0f + 90.0f * std::exp(-30.0f * t)) / static_cast<float>(rate);
            s = std::sin(phase) * std::exp(-12.0f * t) * 0.9f;
        } else if (snare) {
            low += (white - low) * 0.6f;
            s = low * std::exp(-18.0f * t) * 0.45f;
        } else {
            s = (white - low) * std::exp(-60.0f * t) * 0.18f;
            low += (white - low) * 0.3f;
        }
        mix[first + i] += s * gain;
    }
}

// Adds one pitched note whose waveform and envelope depend on its program family. The sound runs
// on for `release` seconds after the note's duration and is cut at the end of the mix.
void Tone(std::vector<float>& mix, int rate, const MidiNote& n) {
    size_t first = static_cast<size_t>(n.start * static_cast<float>(rate));
    float hz = KeyHz(n.key);
    float gain = static_cast<float>(n.velocity) / 127.0f;
    // Eight programs share a family: program 33 gives 4, a bass, and program 48 gives 6, a pad.
    int family = n.program / 8;
    bool bass = family == 4;
    bool pad = family == 6 || family == 11 || family == 12;
    float release = pad ? 0.3f : 0.08f;
    size_t count = static_cast<size_t>((n.duration + release) * static_cast<float>(rate));
    float attack = pad ? 0.12f : 0.006f;
    float decay = bass ? 2.0f : pad ? 0.2f : 3.0f;
    float level = bass ? 0.32f : pad ? 0.12f : 0.16f;
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rate);
        float p = kTwoPi * hz * t;
        float s;
        // asin(sin(p)) is a triangle wave reaching about 1.57, which 0.64 brings back to about 1.
        // The pad's last partial is half a percent sharp, so it beats slowly against the first.
        if (bass)
            s = std::asin(std::sin(p)) * 0.64f + 0.2f * std::sin(2.0f * p);
        else if (pad)
            s = std::sin(p) + 0.5f * std::sin(2.0f * p + 0.3f) + 0.25f * std::sin(3.0f * p) +
                0.3f * std::sin(p * 1.005f);
        else
            s = std::sin(p) + 0.35f * std::sin(2.0f * p) + 0.12f * std::sin(3.0f * p);
        float env = std::min(1.0f, t / attack) * std::exp(-decay * t);
        // The fade is linear after the note's end: a pad 0.15 s into its 0.3 s release is at half
        // its envelope.
        if (t > n.duration)
            env *= std::max(0.0f, 1.0f - (t - n.duration) / release);
        mix[first + i] += s * env * level * gain;
    }
}

} // namespace

size_t RenditionFrames(const MidiSong& song, int sampleRate) {
    // Half a second covers the longest tail, a pad's 0.3 s or a kick's 0.25 s, even when it starts
    // from the song's last moment.
    return static_cast<size_t>((song.length + 0.5f) * static_cast<float>(sampleRate));
}

std::vector<int16_t> Render(const MidiSong& song, int sampleRate) {
    std::vector<float> mix(RenditionFrames(song, sampleRate), 0.0f);
    for (const MidiNote& n : song.notes) {
        // Channels count from 0 here, so 9 is MIDI channel 10.
        if (n.channel == 9)
            Drum(mix, sampleRate, n);
        else
            Tone(mix, sampleRate, n);
    }
    std::vector<int16_t> out(mix.size());
    // Notes add up without limit in the mix, so each sample is clamped before the cast, which is
    // undefined for values out of range. A mix value of 0.5 becomes 0.5 * 0.8 * 32000 = 12800.
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(mix[i] * 0.8f, -1.0f, 1.0f) * 32000.0f);
    return out;
}

ErrorOr<std::shared_ptr<AudioClip>> LoadClip(const std::filesystem::path& file) {
    auto song = Load(file);
    if (song.IsError())
        return song.GetError();
    auto clip = std::make_shared<AudioClip>(file.stem().string(), Render(song.Value()));
    clip->midiFile = file.string();
    return clip;
}

ErrorOr<std::shared_ptr<AudioClip>> LoadUnvoicedClip(const std::filesystem::path& file, MidiSong& song) {
    auto loaded = Load(file);
    if (loaded.IsError())
        return loaded.GetError();
    song = std::move(loaded.Value());
    auto clip = std::make_shared<AudioClip>(file.stem().string(), std::vector<int16_t>{});
    clip->midiFile = file.string();
    // Comes from the same function that sizes Render's output, so the clip's length holds when the
    // samples arrive later.
    clip->lengthFrames = std::max<size_t>(RenditionFrames(song), 1);
    return clip;
}

} // namespace vh::Midi
