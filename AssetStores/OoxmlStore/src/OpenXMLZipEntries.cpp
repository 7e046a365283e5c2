// Package parts as ZIP entries (OpenXMLZipEntries.h).

#include "OpenXMLZipEntries.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "ICodec.h"
#include "IDataStream.h"
#include "ZipCrypt.h"
#include "ZipUtils.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "ummBytes.h"

namespace {

// Parts move through memory in chunks of this size at most.
constexpr u64 kChunk = 65536;

// Makes a zlib codec set to raw mode, which handles bare deflate data without the zlib header and
// trailer; ZIP entries hold their data in that form. The checks run left to right, so the option
// is set only on a codec that exists. After a failed option the codec stays in *codec for the
// caller's pointer to release.
int newRawCodec(ICodec** codec) {
  COrvanCOM* const framework = comGetFramework();
  const int raw = 1;
  return framework &&
         framework->CoCreateInstance(CLSID_ZLibCodec, IID_ICodec, reinterpret_cast<void**>(codec)) == kcomSuccess &&
         *codec && !comFailed((*codec)->setOption(kcodecOptionRaw, &raw, sizeof raw));
}

// Deflates the whole of `data` into `out` as one raw stream and gives the
// CRC-32 of its bytes.
int deflateInto(IDataStream* data, u64 size, ICodec* codec, IDataStream* out, u32* crc) {
  std::vector<u8> input(size_t(std::min(size, kChunk)));
  std::vector<u8> output(kChunk);
  *crc = 0;
  if (comFailed(data->setPos(0))) return 0;
  u64 done = 0;
  // The body runs at least once, so an empty stream still gets one final call, with a block of 0,
  // in which the codec can write its end of stream. 150000 bytes go in as 65536, 65536 and 18928,
  // and only the last of these is final.
  do {
    const unsigned block = unsigned(std::min(size - done, kChunk));
    if (block && comFailed(data->read(input.data(), block))) return 0;
    *crc = zipCrc32(*crc, input.data(), block);
    done += block;
    const int final = done == size;
    // A final chunk whose output does not fit is given again with fresh
    // room until the codec takes it.
    for (unsigned offset = 0;;) {
      // Both counts go in as the room or bytes on offer and come back as what was used, so they
      // are set anew before each call.
      unsigned taken = block - offset;
      unsigned produced = unsigned(output.size());
      if (comFailed(codec->encodePart(input.data() + offset, &taken, output.data(), &produced, final)) ||
          (produced && comFailed(out->write(output.data(), produced)))) {
        return 0;
      }
      offset += taken;
      if (offset == block && (taken || produced < output.size() || !final)) break;
    }
  } while (done < size);
  return 1;
}

void fillNewEntry(tZipEntry* entry, u32 crc, u64 compressed, u64 uncompressed) {
  ummWriteLE16(entry->centralHeader + 4, 0x0314);
  entry->setVersionNeeded(0x0014);
  // The CRC-32 and both sizes are known before the entry is listed, so no flag has to announce
  // them as following the data.
  entry->setFlags(0);
  entry->setMethod(kzipDeflated);
  u16 date = 0;
  u16 time = 0;
  dateToDOS(oiuCurrentTime(), &date, &time);
  entry->setDosDateTime(date, time);
  entry->setCrc32(crc);
  entry->setSizes(compressed, uncompressed);
}

// Gives the name's bytes without a terminator. The buffer has three bytes for each unit of the
// name's length and one for the final zero, so a length of 10 gets 31. Names over 0xFFFF bytes are
// refused because the ZIP headers keep the name length in 16 bits.
int encodedName(const CXString& name, tMultiByteEncoding encoding, std::vector<u8>* bytes) {
  std::vector<char> buffer(size_t(name.length()) * 3 + 1, 0);
  if (!name.getChars(buffer.data(), u32(buffer.size()), encoding)) return 0;
  const size_t length = std::strlen(buffer.data());
  if (length > 0xFFFF) return 0;
  bytes->assign(buffer.data(), buffer.data() + length);
  return 1;
}

// Feeds one chunk of compressed data to the codec; the output goes to `out`.
// *ended once the deflate stream has ended.
int inflateChunk(ICodec* codec, ICodec2* state, const u8* input, unsigned block, int final, std::vector<u8>* output,
                 IDataStream* out, u64* produced, u64 expected, u32* crc, bool* ended) {
  // Goes on while input is left and, on the final chunk, also after the input is used up, until
  // the decoder has given its remaining output and reports the end.
  for (unsigned offset = 0; offset < block || (final && !*ended);) {
    if (*ended) return 0;  // compressed data go on after the part
    unsigned taken = block - offset;
    unsigned made = unsigned(output->size());
    int finished = 0;
    if (comFailed(codec->decodePart(input + offset, &taken, output->data(), &made, final)) ||
        comFailed(state->hasDecodeFinished(&finished))) {
      return 0;
    }
    // A decoder that neither takes nor gives has run out of data.
    if (taken == 0 && made == 0 && !finished) return 0;
    // *produced never passes `expected`, so the subtraction cannot wrap. With 100000 expected and
    // 65536 written, a further 40000 is more than the 34464 left and is refused before any of it
    // is written.
    if (made > expected - *produced || (made && comFailed(out->write(output->data(), made)))) return 0;
    *crc = zipCrc32(*crc, output->data(), made);
    *produced += made;
    // The decoder may take only part of the input when its output buffer fills; the rest is
    // offered again on the next turn.
    offset += taken;
    *ended = finished;
  }
  return 1;
}

// Expects the entry's data stream at its start and *crc and *produced at 0, as unzipStream leaves
// them. The second interface of the same codec tells when the deflate stream has ended, and the
// result is 1 only if it did so by the last stored byte.
int inflateEntry(tZipEntry* entry, IDataStream* out, u64 stored, u32* crc, u64* produced) {
  CInterfacePtr<ICodec> codec;
  CInterfacePtr<ICodec2> state;
  if (!newRawCodec(&codec) || comFailed(codec->QueryInterface(IID_ICodec2, reinterpret_cast<void**>(&state)))) {
    return 0;
  }
  std::vector<u8> input(size_t(std::min(stored, kChunk)));
  std::vector<u8> output(kChunk);
  bool ended = false;
  u64 consumed = 0;
  do {
    const unsigned block = unsigned(std::min(stored - consumed, kChunk));
    if (block && comFailed(entry->dataStream->read(input.data(), block))) return 0;
    consumed += block;
    if (!inflateChunk(codec, state, input.data(), block, consumed == stored, &output, out, produced,
                      entry->uncompressedSize, crc, &ended)) {
      return 0;
    }
  } while (consumed < stored);
  return ended;
}

// Copies a part kept without compression. *produced is the loop's counter too, so it must come in
// as 0; a part of 0 bytes succeeds without a read.
int copyStored(tZipEntry* entry, IDataStream* out, u64 stored, u32* crc, u64* produced) {
  std::vector<u8> buffer(size_t(std::min(stored, kChunk)));
  while (*produced < stored) {
    const unsigned block = unsigned(std::min(stored - *produced, kChunk));
    if (comFailed(entry->dataStream->read(buffer.data(), block)) || comFailed(out->write(buffer.data(), block))) {
      return 0;
    }
    *crc = zipCrc32(*crc, buffer.data(), block);
    *produced += block;
  }
  return 1;
}

}  // namespace

// The list is touched only by the last step, so a failure on the way leaves it as it was. The
// temporary stream is flushed before its size is asked for, and set back to its start for whoever
// reads the entry next.
int zipAddStream(IDataStream* data, const CXString& name, tMultiByteEncoding encoding, CZipEntryList* entries) {
  u64 size = 0;
  CInterfacePtr<ICodec> codec;
  CInterfacePtr<IDataStream> deflated;
  if (!data || !entries || comFailed(data->getSize(&size)) || !newRawCodec(&codec) || comFailed(createTempFileStreamInstance(&deflated))) {
    return 0;
  }
  u32 crc = 0;
  u64 compressed = 0;
  tZipEntry entry;
  if (!deflateInto(data, size, codec, deflated, &crc) || comFailed(deflated->flush()) ||
      comFailed(deflated->getSize(&compressed)) || comFailed(deflated->setPos(0)) ||
      !encodedName(name, encoding, &entry.name)) {
    return 0;
  }
  fillNewEntry(&entry, crc, compressed, size);
  // The central header's name length has to agree with the encoded bytes, not with the characters
  // of `name`.
  ummWriteLE16(entry.centralHeader + 28, u16(entry.name.size()));
  entry.dataStream = deflated;
  return entries->append(entry, 0);
}

// *out is written only on success, and detach then passes the stream's reference to the caller,
// who has to release it.
int zipGetStream(const CXString& name, CZipEntryList* entries, IDataStream** out) {
  tZipEntry entry;
  CInterfacePtr<IDataStream> stream;
  if (name.isEmpty() || !entries || !out || !entries->getEntryByName(name, 1, &entry) ||
      comFailed(createMemoryStreamInstance(&stream)) || !unzipStream(&entry, stream)) {
    return 0;
  }
  *out = stream.detach();
  return 1;
}

int unzipStream(tZipEntry* entry, IDataStream* out) {
  u64 stored = 0;
  // The checks stop at the first failure, so a null or encrypted entry leaves `out` untouched,
  // while a later failure finds it already emptied and perhaps partly filled. A data stream longer
  // than the compressed size is accepted.
  if (!entry || !out || !entry->dataStream || entry->isEncrypted() || comFailed(out->setSize(0)) ||
      comFailed(out->setPos(0)) || comFailed(entry->dataStream->getSize(&stored)) || stored < entry->compressedSize ||
      comFailed(entry->dataStream->setPos(0))) {
    return 0;
  }
  // From here on only the entry's own bytes count, whatever follows them in the stream.
  stored = entry->compressedSize;
  u32 crc = 0;
  u64 produced = 0;
  int copied = 0;
  if (entry->method() == kzipStored) {
    copied = stored == entry->uncompressedSize && copyStored(entry, out, stored, &crc, &produced);
  } else if (entry->method() == kzipDeflated) {
    copied = inflateEntry(entry, out, stored, &crc, &produced);
  }
  // Any other method leaves `copied` at 0 and so fails here. On success `out` is set back to its
  // start, ready to be read.
  return copied && produced == entry->uncompressedSize && crc == entry->crc32() && !comFailed(out->setPos(0));
}
