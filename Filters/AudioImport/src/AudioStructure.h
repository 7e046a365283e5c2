// The top-level structure of a sound file: its chunks (RIFF and IFF), boxes
// (MPEG-4), header (Sun audio), frames (ADTS) or last Ogg page, walked without reading the
// sound, to tell a file cut short (the library that reads the tags passes
// over the chunk that runs past the end, and then knows no duration) and
// where its sound data lie.

#ifndef AUDIO_STRUCTURE_H
#define AUDIO_STRUCTURE_H

#include "AudioKinds.h"
#include "OrvanTypes.h"

class IDataStream;

// The sound format as the format chunk of a RIFF file ("fmt ") or the
// common chunk of an IFF file ("COMM") states it; for the files cut short
// before their data, which the tag library then does not describe.
struct tAudioFormatChunk {
  bool found = false;
  u32 formatTag = 0;  // RIFF's (1 PCM, 3 floating point, ...), the sub-format's for an extensible one
  char compression[4] = {'N', 'O', 'N', 'E'};  // IFF's: AIFF-C's compression type
  u32 channels = 0;
  u32 sampleRate = 0;
  u32 bitsPerSample = 0;
};

struct tAudioStructure {
  // The file ends before what it holds does: the first part that runs
  // past the end begins at `damagedAt` and would end at `expectedEnd`.
  bool cutShort = false;
  // A part's size is one no such part can have, at `damagedAt`.
  bool broken = false;
  u64 damagedAt = 0;
  u64 expectedEnd = 0;
  // The sound data of a RIFF, IFF or Sun audio file: where they begin and
  // how many of their bytes the file holds; 0 when not found.
  u64 dataStart = 0;
  u64 dataBytes = 0;
  tAudioFormatChunk format;
  // The granule position of the last Ogg page: the samples up to its end.
  u64 lastGranule = 0;
  // ADTS: the raw data blocks of its whole frames, 1024 samples each (the
  // frames lie from dataStart over dataBytes).
  u64 aacBlocks = 0;
};

// REQUIRES: `size` is the size of `stream`, whose kind is `kind`.
tAudioStructure checkAudioStructure(IDataStream* stream, u64 size, const tAudioKind& kind);

#endif  // AUDIO_STRUCTURE_H
