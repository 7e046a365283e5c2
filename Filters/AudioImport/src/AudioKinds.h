// The kinds of sound file the sound filter reads, told by their first bytes
// (and, for the MPEG-4 family, by the brand or the name that set sound
// files apart from movies), with how each is laid out at its top level.
// Raw AAC (ADTS) is told by two frame headers in a row, the first at the
// start or behind an ID3 version 2 tag.
//
// What the filter leaves to others: MPEG audio (also inside a bare ID3
// tag) to the MP3 filter; MPEG-4 files of a movie's brand and name to the
// movie filter; Ogg streams of other codecs (Theora, Speex) to none.

#ifndef AUDIO_KINDS_H
#define AUDIO_KINDS_H

#include "OrvanTypes.h"

class CXString;
class IDataStream;

// In the order of the filter's format table.
enum class tAudioFormat : unsigned { kWAVE, kAIFF, kSunAudio, kFLAC, kOggVorbis, kOpus, kMPEG4, kAAC, kCount };

// The layout of the file, which decides the library class that reads it
// and how its structure is checked (AudioStructure.h).
enum class tAudioLayout { kRIFF, kIFF, kSunAudio, kFLAC, kOggFLAC, kOggVorbis, kOggOpus, kBoxes, kADTS };

struct tAudioKind {
  tAudioFormat format = tAudioFormat::kCount;
  tAudioLayout layout = tAudioLayout::kRIFF;
  // Where the frames of ADTS sound begin: behind an ID3 version 2 tag, or
  // at 0.
  u64 framesStart = 0;

  bool known() const { return format != tAudioFormat::kCount; }
};

// The kind of the file in `stream` (read from its start) whose name ends in
// `extension` (without the dot, any case; empty when none); not known()
// when it is none of the filter's or cannot be read.
tAudioKind audioKindOf(IDataStream* stream, const CXString& extension);

#endif  // AUDIO_KINDS_H
