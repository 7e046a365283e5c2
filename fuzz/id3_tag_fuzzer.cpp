// Feeds arbitrary bytes to the MP3 filter's readers (Filters/Mp3Import):
// the ID3 tag reader over the bytes as a stream, every text and the
// picture it gives, and the MPEG audio stream reader over the bytes as an
// asset. Besides running clean, it checks what the readers promise: a
// version 2 tag never counts more bytes than the input holds, a version 1
// tag is 128 bytes or none, and a header's fields fit their bits.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "ID3TagUtils.h"
#include "IPixmap.h"
#include "MP3Reader.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(ID3_TAG_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

void readTexts(const CID3TagUtils& tags) {
  using tGetter = int (CID3TagUtils::*)(CXString*) const;
  const tGetter getters[] = {
      &CID3TagUtils::id3GetTitle,
      &CID3TagUtils::id3GetInterpret,
      &CID3TagUtils::id3GetAlbum,
      &CID3TagUtils::id3GetYear,
      &CID3TagUtils::id3GetComment,
      &CID3TagUtils::id3GetUserURL,
      &CID3TagUtils::id3GetCopyright,
      &CID3TagUtils::id3GetComposer,
      &CID3TagUtils::id3GetTrack,
      &CID3TagUtils::id3GetEncodedBy,
      &CID3TagUtils::id3GetOriginalArtist,
      &CID3TagUtils::id3GetUserText,
      &CID3TagUtils::id3GetUnsynchronizedLyrics,
  };
  for (const tGetter get : getters) {
    CXString text;
    (tags.*get)(&text);
  }
  u32 genre = 0;
  CXString text;
  if (tags.id3GetGenre(&genre, &text) && genre) fuzzCheck(genre >= 340 && genre <= 502);
  CInterfacePtr<IPixmap> picture;
  if (tags.id3GetPicture(255, &picture)) fuzzCheck(picture != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CBytesStream stream(data, size);
  CID3TagUtils tags;
  if (tags.initialize(&stream)) {
    fuzzCheck(tags.id3GetSizeVer2() <= size);
    fuzzCheck(tags.id3GetSizeVer1() == 0 || tags.id3GetSizeVer1() == 128);
    readTexts(tags);
  }
  CBytesStream audio(data, size);
  CBytesAsset asset(&audio);
  CMP3Reader reader(&asset);
  tMP3Info header{};
  if (reader.valid() && reader.getInformation(&header)) {
    fuzzCheck(header.version <= 3 && header.layer <= 3 && header.channelMode <= 3 && header.emphasis <= 3);
    fuzzCheck(std::isfinite(header.duration) && header.duration >= 0);
    fuzzCheck(header.audioBytes <= size && (header.averageBitRate == 0 || header.duration > 0));
    readTexts(reader);
  }
  uerResetError();
  return 0;
}
