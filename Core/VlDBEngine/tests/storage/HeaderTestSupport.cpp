// The header-area tests' file over memory and header images
// (HeaderTestSupport.h).

#include "storage/HeaderTestSupport.h"

#include <algorithm>
#include <cstring>

#include "CXString.h"
#include "uerErrors.h"

// ---- MemoryEngineFile

int MemoryEngineFile::readBytes(void* buffer, u64 offset, u32 length) {
  // A read that passes the end is refused whole, before the buffer is touched.
  if (offset + length > size) return uerNoError(kMemoryFileError);
  char* out = static_cast<char*>(buffer);
  // Each turn copies up to the end of the current block at most: 30 bytes that start 10 before a
  // block's end are copied as 10 and then 20, given blocks of at least 20.
  for (u64 at = offset; at < offset + length;) {
    const u64 block = at / kBlock;
    const u64 within = at % kBlock;
    const u64 count = std::min<u64>(kBlock - within, offset + length - at);
    const auto found = blocks.find(block);
    if (found == blocks.end()) {
      // Blocks never written are not stored and read as zeros.
      std::memset(out, 0, count);
    } else {
      std::memcpy(out, found->second.data() + within, count);
    }
    out += count;
    at += count;
  }
  return 1;
}

int MemoryEngineFile::writeBytes(const void* buffer, u64 offset, u32 length) {
  // Refused before anything changes, so `writes` counts only accepted calls.
  if (failWrites) return uerNoError(kMemoryFileError);
  ++writes;
  const char* in = static_cast<const char*>(buffer);
  // The file only grows here; a gap left before `offset` reads as zeros.
  size = std::max(size, offset + length);
  for (u64 at = offset; at < offset + length;) {
    const u64 block = at / kBlock;
    const u64 within = at % kBlock;
    const u64 count = std::min<u64>(kBlock - within, offset + length - at);
    std::string& content = blocks[block];
    // Gives a new block its full length in zeros and leaves a stored one as it is.
    content.resize(kBlock, '\0');
    std::memcpy(content.data() + within, in, count);
    in += count;
    at += count;
  }
  return 1;
}

int MemoryEngineFile::getFileSize(u64* bytes) {
  *bytes = size;
  return 1;
}

int MemoryEngineFile::setFileSize(u64 bytes) {
  if (failWrites) return uerNoError(kMemoryFileError);
  size = bytes;
  // What lies past the end reads as zeros when the file grows again.
  blocks.erase(blocks.lower_bound((bytes + kBlock - 1) / kBlock), blocks.end());
  // With bytes = kBlock + 10, block 1 is kept and zeroed from its byte 10 on; otherwise the old
  // bytes would show again once the file grew.
  if (bytes % kBlock != 0) {
    const auto last = blocks.find(bytes / kBlock);
    if (last != blocks.end()) std::fill(last->second.begin() + long(bytes % kBlock), last->second.end(), '\0');
  }
  return 1;
}

int MemoryEngineFile::sync() {
  if (failWrites) return uerNoError(kMemoryFileError);
  ++syncs;
  return 1;
}

void MemoryEngineFile::getName(CXString* name) { *name = "Photos"; }

// Only notes the call for the tests to look at; no content changes.
int MemoryEngineFile::flushAndReleaseCachePage(int lf, u32 index) {
  releasedCachePages.emplace_back(lf, index);
  return 1;
}

int MemoryEngineFile::useJournaling(int on) {
  journalSwitches.push_back(on);
  return 1;
}

std::string MemoryEngineFile::bytes() const {
  std::string all(size, '\0');
  for (const auto& [block, content] : blocks) {
    const u64 at = block * kBlock;
    // The last block is cut at the file's size, since blocks are stored whole.
    if (at < size) all.replace(at, std::min<u64>(kBlock, size - at), content, 0, std::min<u64>(kBlock, size - at));
  }
  return all;
}

// Goes through writeBytes, so failWrites must be off. The counter is reset afterwards, so that a
// test counts only the writes that follow.
void MemoryEngineFile::setBytes(const std::string& bytes) {
  blocks.clear();
  size = 0;
  writeBytes(bytes.data(), 0, u32(bytes.size()));
  writes = 0;
}

std::string MemoryEngineFile::bytesAt(u64 offset, u32 length) {
  std::string part(length, '\0');
  readBytes(part.data(), offset, length);
  return part;
}

// ---- Images

std::string numberBytes(unsigned long long value, int width, bool bigEndian) {
  std::string bytes(width, '\0');
  // 0x1234 in width 2 gives 34 12, or 12 34 when bigEndian. Bytes of the value beyond the width
  // are dropped.
  for (int n = 0; n < width; ++n) {
    const char byte = char(value >> (8 * n) & 0xFF);
    bytes[bigEndian ? width - 1 - n : n] = byte;
  }
  return bytes;
}

std::string headerBytes(const tHeaderImage& image, bool bigEndian) {
  auto number = [&](unsigned long long value, int width) { return numberBytes(value, width, bigEndian); };
  unsigned long long magic = 0;
  // The first character ends up highest, so a four-character magic reads in order in a big-endian
  // image and reversed in a little-endian one.
  for (char c : image.magic) magic = magic << 8 | (unsigned char)c;
  std::string bytes = number(magic, 4) + number(image.version, 2) + number(image.minorVersion, 2) +
                      number(image.headerSize, 4) + number(image.pageSize, 4) + number(image.pageCount, 4) +
                      char(image.flags) + '\0' + number(image.logicalFileCount, 2);
  // The fields above take 24 bytes, and 4090 directory slots of 4 bytes end at 24 + 16360 = 16384,
  // so the image is at least that long.
  bytes.resize(std::max<size_t>(image.headerSize, 16384), '\0');
  for (unsigned slot = 0; slot < 4090; ++slot) {
    const unsigned entry = slot < image.directory.size() ? image.directory[slot] : 0xFFFFFFFF;
    bytes.replace(24 + slot * 4, 4, number(entry, 4));
  }
  const size_t n = image.entries.size();
  for (size_t k = 0; k < n; ++k) {
    const unsigned page = image.entries[k];
    // From version 12 on an entry is 4 bytes. Before, its low 16 bits lie from 32768 on and bit
    // 0x10000 in a bitmap from 16384, highest bit first: entry 10 with 0x10005 sets 0x20 in byte
    // 16385 and puts 5 at 32788. headerSize must cover the entries.
    if (image.version >= 12) {
      bytes.replace(16384 + k * 4, 4, number(page, 4));
    } else {
      if (page & 0x10000) bytes[16384 + k / 8] = char(bytes[16384 + k / 8] | 0x80 >> (k % 8));
      bytes.replace(32768 + k * 2, 2, number(page & 0xFFFF, 2));
    }
  }
  return bytes;
}

std::string emptyCatalogBytes(unsigned version) {
  tHeaderImage image;
  image.version = version;
  // The bitmap's 16384 bytes hold 131072 bits; as many 2-byte entries from 32768 on end at 294912,
  // which is 0x48000.
  if (version < 12) {
    image.headerSize = 0x48000;
    image.pageCount = 9;
  }
  return headerBytes(image, false);
}
