// Reading a sound file's properties and tags: through the tag library
// (TagLib) for every kind but Sun audio, whose header is read here, and
// ADTS, whose frames are (its tags through the library). The
// library reads through the asset's data stream (AudioStreamIO.h).

#ifndef AUDIO_READER_H
#define AUDIO_READER_H

#include <string>
#include <utility>
#include <vector>

#include "AudioKinds.h"
#include "AudioStructure.h"
#include "OrvanTypes.h"

class IDataStream;

struct tAudioProperties {
  // The file's header was read: the values below are the file's.
  bool read = false;
  double duration = 0;  // seconds; 0 when not known
  int sampleRate = 0;   // per second
  int channels = 0;
  int bitsPerSample = 0;  // 0 for the lossy codecs, which have none
  int bitRate = 0;        // kilobits per second
  // The codec as FFmpeg names it ("pcm_s16le", "flac", "vorbis", "opus",
  // "aac", "alac"), so that a sound's codec reads as a movie's does.
  std::string codec;
  // The tags in the library's unified names ("TITLE", "ARTIST",
  // "ALBUMARTIST", "DATE", "TRACKNUMBER", ...), the first value of each,
  // in UTF-8.
  std::vector<std::pair<std::string, std::string>> tags;
  // The bytes of the front cover, else of the first picture; empty when
  // the tags hold none.
  std::string picture;
};

// The properties of the file of `kind` in `stream`, whose size is `size`
// and whose structure is `structure` (read problems are the caller's).
tAudioProperties readAudioProperties(IDataStream* stream, u64 size, const tAudioKind& kind,
                                     const tAudioStructure& structure);

#endif  // AUDIO_READER_H
