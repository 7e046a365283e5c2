// A sound file's properties and tags (AudioReader.h).

#include "AudioReader.h"

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>

#include "ADTSFrames.h"
#include "AudioStreamIO.h"
#include "CByteReader.h"
#include "IDataStream.h"

namespace {

// The codecs of a WAVE file's format tag.
std::string waveCodec(int format, int bits) {
  switch (format) {
    case 1:
      return bits <= 8 ? "pcm_u8" : "pcm_s" + std::to_string(bits) + "le";
    case 2:
      return "adpcm_ms";
    case 3:
      return "pcm_f" + std::to_string(bits) + "le";
    case 6:
      return "pcm_alaw";
    case 7:
      return "pcm_mulaw";
    case 0x11:
      return "adpcm_ima_wav";
    case 0x55:
      return "mp3";
    default:
      return std::string();
  }
}

// The codecs of an AIFF file, or of an AIFF-C file's compression type.
std::string aiffCodec(bool compressed, const TagLib::ByteVector& type, int sampleBits) {
  const std::string bits = std::to_string(sampleBits);
  const auto is = [&](const char* code) { return type == TagLib::ByteVector(code, 4); };
  if (!compressed || is("NONE")) return "pcm_s" + bits + "be";
  if (is("sowt")) return "pcm_s" + bits + "le";
  if (is("fl32") || is("FL32")) return "pcm_f32be";
  if (is("fl64") || is("FL64")) return "pcm_f64be";
  if (is("ulaw") || is("ULAW")) return "pcm_mulaw";
  if (is("alaw") || is("ALAW")) return "pcm_alaw";
  if (is("ima4")) return "adpcm_ima_qt";
  return std::string();
}

// The properties the library read, of a file it describes; the sample size
// where the codec has one (`withSampleSize`).
template <class tProperties>
const tProperties* keepProperties(const tProperties* properties, bool withSampleSize, tAudioProperties* out) {
  if (!properties || properties->sampleRate() <= 0 || properties->channels() <= 0) return nullptr;
  out->read = true;
  out->sampleRate = properties->sampleRate();
  out->channels = properties->channels();
  out->bitRate = properties->bitrate();
  if (properties->lengthInMilliseconds() > 0) out->duration = properties->lengthInMilliseconds() / 1000.0;
  if constexpr (requires { properties->bitsPerSample(); }) {
    if (withSampleSize) out->bitsPerSample = properties->bitsPerSample();
  }
  return properties;
}

void keepTags(const TagLib::PropertyMap& map, tAudioProperties* out) {
  for (const auto& [key, values] : map) {
    if (!values.isEmpty()) out->tags.emplace_back(key.to8Bit(true), values.front().to8Bit(true));
  }
}

void keepPicture(const TagLib::ByteVector& data, tAudioProperties* out) {
  if (out->picture.empty() && !data.isEmpty()) out->picture.assign(data.data(), data.size());
}

void keepPictures(const TagLib::List<TagLib::FLAC::Picture*>& pictures, tAudioProperties* out) {
  for (const TagLib::FLAC::Picture* picture : pictures) {
    if (picture->type() == TagLib::FLAC::Picture::FrontCover) keepPicture(picture->data(), out);
  }
  for (const TagLib::FLAC::Picture* picture : pictures) keepPicture(picture->data(), out);
}

void keepID3Pictures(TagLib::ID3v2::Tag* tag, tAudioProperties* out) {
  if (!tag) return;
  const TagLib::ID3v2::FrameList& frames = tag->frameListMap()["APIC"];
  for (const bool frontOnly : {true, false}) {
    for (const TagLib::ID3v2::Frame* frame : frames) {
      const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
      if (picture && (!frontOnly || picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)) {
        keepPicture(picture->picture(), out);
      }
    }
  }
}

// The sound format of the format chunk, where the library read none (a
// file cut short before its data).
bool keepFormatChunk(const tAudioFormatChunk& format, tAudioProperties* out) {
  if (out->read || !format.found || format.sampleRate == 0 || format.sampleRate > 0x7FFFFFFF || format.channels == 0) {
    return false;
  }
  out->read = true;
  out->sampleRate = int(format.sampleRate);
  out->channels = int(format.channels);
  out->bitsPerSample = int(std::min<u32>(format.bitsPerSample, 64));
  return true;
}

// The duration of uncompressed sound whose bytes the structure found,
// where the library gave none (a file cut short).
void keepPCMLength(const tAudioStructure& structure, tAudioProperties* out) {
  const u64 bytesPerSecond = u64(out->sampleRate) * u64(out->channels) * u64((out->bitsPerSample + 7) / 8);
  if (out->duration <= 0 && bytesPerSecond > 0 && structure.dataBytes > 0) {
    out->duration = double(structure.dataBytes) / double(bytesPerSecond);
  }
}

void readWAVE(CAudioStreamIO* io, const tAudioStructure& structure, tAudioProperties* out) {
  TagLib::RIFF::WAV::File file(io);
  if (!file.isValid()) return;
  if (const auto* properties = keepProperties(file.audioProperties(), true, out)) {
    out->codec = waveCodec(properties->format(), properties->bitsPerSample());
  }
  if (keepFormatChunk(structure.format, out))
    out->codec = waveCodec(int(structure.format.formatTag), out->bitsPerSample);
  keepPCMLength(structure, out);
  keepTags(file.properties(), out);
  if (file.hasID3v2Tag()) keepID3Pictures(file.ID3v2Tag(), out);
}

void readAIFF(CAudioStreamIO* io, const tAudioStructure& structure, tAudioProperties* out) {
  TagLib::RIFF::AIFF::File file(io);
  if (!file.isValid()) return;
  if (const auto* properties = keepProperties(file.audioProperties(), true, out)) {
    out->codec = aiffCodec(properties->isAiffC(), properties->compressionType(), properties->bitsPerSample());
  }
  if (keepFormatChunk(structure.format, out)) {
    const tAudioFormatChunk& format = structure.format;
    out->codec = aiffCodec(std::memcmp(format.compression, "NONE", 4) != 0, TagLib::ByteVector(format.compression, 4),
                           out->bitsPerSample);
  }
  if (out->codec.rfind("pcm_", 0) == 0) keepPCMLength(structure, out);
  keepTags(file.properties(), out);
  if (file.hasID3v2Tag()) keepID3Pictures(file.tag(), out);
}

void readFLAC(CAudioStreamIO* io, tAudioProperties* out) {
  TagLib::FLAC::File file(io, TagLib::ID3v2::FrameFactory::instance());
  if (!file.isValid()) return;
  keepProperties(file.audioProperties(), true, out);
  out->codec = "flac";
  keepTags(file.properties(), out);
  keepPictures(file.pictureList(), out);
  if (file.hasID3v2Tag()) keepID3Pictures(file.ID3v2Tag(), out);
}

// The duration of an Ogg stream whose header gave none (a writer that
// could not seek back to set the FLAC stream's length): the last page's
// granule position counts the samples.
void keepGranuleLength(const tAudioStructure& structure, tAudioProperties* out) {
  if (out->duration <= 0 && out->sampleRate > 0 && structure.lastGranule > 0 &&
      structure.lastGranule < (u64(1) << 53)) {
    out->duration = double(structure.lastGranule) / out->sampleRate;
  }
}

void readOggFLAC(CAudioStreamIO* io, const tAudioStructure& structure, tAudioProperties* out) {
  TagLib::Ogg::FLAC::File file(io);
  if (!file.isValid()) return;
  keepProperties(file.audioProperties(), true, out);
  keepGranuleLength(structure, out);
  out->codec = "flac";
  keepTags(file.properties(), out);
  if (file.tag()) keepPictures(file.tag()->pictureList(), out);
}

// Vorbis and Opus: properties of their own, Xiph comments alike.
template <class tFile>
void readOgg(CAudioStreamIO* io, const char* codec, tAudioProperties* out) {
  tFile file(io);
  if (!file.isValid()) return;
  keepProperties(file.audioProperties(), false, out);
  out->codec = codec;
  keepTags(file.properties(), out);
  if (file.tag()) keepPictures(file.tag()->pictureList(), out);
}

void readMPEG4(CAudioStreamIO* io, tAudioProperties* out) {
  TagLib::MP4::File file(io);
  if (!file.isValid()) return;
  const auto* mp4 = file.audioProperties();
  const bool lossless = mp4 && mp4->codec() == TagLib::MP4::Properties::ALAC;
  if (keepProperties(mp4, lossless, out)) {
    out->codec = lossless ? "alac" : mp4->codec() == TagLib::MP4::Properties::AAC ? "aac" : "";
  }
  keepTags(file.properties(), out);
  if (TagLib::MP4::Tag* tag = file.tag(); tag && tag->contains("covr")) {
    for (const TagLib::MP4::CoverArt& cover : tag->item("covr").toCoverArtList()) keepPicture(cover.data(), out);
  }
}

// The most of a Sun audio annotation that is read.
constexpr u64 kMaxSunText = 4096;

// The codecs and sample sizes of Sun audio's encodings.
struct tSunEncoding {
  u32 code;
  int bits;
  const char* codec;
};
constexpr tSunEncoding kSunEncodings[] = {
    {1, 8, "pcm_mulaw"},  {2, 8, "pcm_s8"},     {3, 16, "pcm_s16be"}, {4, 24, "pcm_s24be"},
    {5, 32, "pcm_s32be"}, {6, 32, "pcm_f32be"}, {7, 64, "pcm_f64be"}, {27, 8, "pcm_alaw"},
};

// The annotation of Sun audio: lines of "Key=value" as FFmpeg writes the
// tags it knows there, else a comment.
void keepSunAnnotation(const std::string& text, tAudioProperties* out) {
  std::vector<std::pair<std::string, std::string>> tags;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const size_t equals = line.find('=');
    std::string key = line.substr(0, equals);
    std::transform(key.begin(), key.end(), key.begin(), [](char c) { return char(std::toupper(u8(c))); });
    if (key == "TRACK") key = "TRACKNUMBER";
    const char* const known[] = {"TITLE", "ARTIST", "ALBUM", "TRACKNUMBER", "GENRE"};
    if (equals == std::string::npos || std::find(std::begin(known), std::end(known), key) == std::end(known)) {
      if (!text.empty()) out->tags.emplace_back("COMMENT", text);
      return;
    }
    tags.emplace_back(key, line.substr(equals + 1));
  }
  out->tags.insert(out->tags.end(), tags.begin(), tags.end());
}

// Sun audio: ".snd", the data's offset and size, the encoding, the sample
// rate and the channels, all big-endian, then a text up to the data.
void readSunAudio(IDataStream* stream, const tAudioStructure& structure, tAudioProperties* out) {
  u8 header[24];
  if (stream->setPos(0) != kcomSuccess || stream->read(header, sizeof header) != kcomSuccess) return;
  CByteReader reader(header, sizeof header);
  reader.skip(12);
  const u32 encoding = reader.readBE32(), rate = reader.readBE32(), channels = reader.readBE32();
  if (reader.failed() || rate == 0 || rate > 0x7FFFFFFF || channels == 0 || channels > 0xFFFF) return;
  out->read = true;
  out->sampleRate = int(rate);
  out->channels = int(channels);
  for (const tSunEncoding& known : kSunEncodings) {
    if (known.code == encoding) {
      out->bitsPerSample = known.bits;
      out->codec = known.codec;
    }
  }
  keepPCMLength(structure, out);
  if (out->duration > 0) out->bitRate = int(std::lround(double(rate) * channels * out->bitsPerSample / 1000.0));
  // The annotation, a text ended by zeros, where it is one.
  const u64 textBytes = structure.dataStart > 24 ? std::min<u64>(structure.dataStart - 24, kMaxSunText) : 0;
  std::string text(textBytes, '\0');
  if (textBytes && stream->read(text.data(), textBytes) == kcomSuccess) {
    text.resize(std::strlen(text.c_str()));
    const bool printable = std::all_of(text.begin(), text.end(), [](char c) { return u8(c) >= 0x20 || c == '\n'; });
    if (printable) keepSunAnnotation(text, out);
  }
}

// ADTS: the sampling frequency and channels of its first frame, the
// length of its whole frames' samples, and the tags of an ID3 tag before
// them or of a tag after them, which the library reads as an MPEG audio
// file's (its frames are not MPEG audio frames: their properties are not
// asked for).
void readADTS(IDataStream* stream, CAudioStreamIO* io, const tAudioStructure& structure, tAudioProperties* out) {
  u8 bytes[kADTSHeaderBytes];
  tADTSHeader first;
  if (stream->setPos(structure.dataStart) != kcomSuccess || stream->read(bytes, sizeof bytes) != kcomSuccess ||
      !readADTSHeader(bytes, &first)) {
    return;
  }
  out->read = true;
  out->sampleRate = int(first.sampleRate);
  out->channels = int(first.channels);
  out->codec = "aac";
  out->duration = double(structure.aacBlocks) * kAACBlockSamples / first.sampleRate;
  if (out->duration > 0) out->bitRate = int(std::lround(double(structure.dataBytes) * 8 / out->duration / 1000));
  TagLib::MPEG::File file(io, TagLib::ID3v2::FrameFactory::instance(), false);
  if (!file.isValid()) return;
  keepTags(file.properties(), out);
  if (file.hasID3v2Tag()) keepID3Pictures(file.ID3v2Tag(), out);
}

}  // namespace

tAudioProperties readAudioProperties(IDataStream* stream, u64 size, const tAudioKind& kind,
                                     const tAudioStructure& structure) {
  tAudioProperties properties;
  if (kind.layout == tAudioLayout::kSunAudio) {
    readSunAudio(stream, structure, &properties);
    return properties;
  }
  CAudioStreamIO io(stream, size);
  switch (kind.layout) {
    case tAudioLayout::kRIFF:
      readWAVE(&io, structure, &properties);
      break;
    case tAudioLayout::kIFF:
      readAIFF(&io, structure, &properties);
      break;
    case tAudioLayout::kFLAC:
      readFLAC(&io, &properties);
      break;
    case tAudioLayout::kOggFLAC:
      readOggFLAC(&io, structure, &properties);
      break;
    case tAudioLayout::kOggVorbis:
      readOgg<TagLib::Ogg::Vorbis::File>(&io, "vorbis", &properties);
      break;
    case tAudioLayout::kOggOpus:
      readOgg<TagLib::Ogg::Opus::File>(&io, "opus", &properties);
      break;
    case tAudioLayout::kBoxes:
      readMPEG4(&io, &properties);
      break;
    case tAudioLayout::kADTS:
      readADTS(stream, &io, structure, &properties);
      break;
    case tAudioLayout::kSunAudio:
      break;
  }
  return properties;
}
