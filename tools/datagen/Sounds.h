#pragma once

#include "tools/datagen/Common.h"

namespace datagen
{
// Synthesises every cue of data/sounds/Sounds.xml and writes the sound pack
// "sounds/SoundPack.xml".  Short cues become "sounds/<Name>.wav"; the
// recipes "music" and "ambient" become Ogg Vorbis loops "music/<Name>.ogg".
//
//   <Cue Name="ButtonClick" Group="0" Vol="0.8" Recipe="pluck" Notes="76 83" Gap="0.06" Length="0.3"/>
//   <Cue Name="Music_Menu" Group="1" Loop="true" Recipe="music" Root="60" Tempo="96" Bars="12" Seed="1"/>
//
// Recipes: pluck, bell (Notes: MIDI numbers played Gap seconds apart),
// knock (Pitch in Hz), whoosh (Pitch: the centre of the sweep), music
// (Root, Tempo, Bars, Seed), ambient (Pitch, Chirps, Length, Seed).  Every
// recipe takes Length (seconds) and Gain (peak, 0..1).
bool buildSounds(const fs::path& soundsList, const fs::path& assetsFolder);

// One cue's samples (mono, 22050 Hz, -1..1), for tests and the writer.
bool synthesiseCue(const XmlElement& cue, std::vector<float>& samples);
constexpr int kSampleRate = 22050;
} // namespace datagen
