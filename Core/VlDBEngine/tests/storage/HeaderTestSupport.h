// What the header-area tests share: an engine file over memory that stands
// in for the physical file, and header images built field by field from
// the layout of doc/catalog_file_header.md in either byte order.

#ifndef VLDBENGINE_TESTS_HEADER_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_HEADER_TEST_SUPPORT_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "storage/CHeaderFileAccess.h"

// The error a MemoryEngineFile raises for a read past its end or a write
// while writes fail.
constexpr unsigned kMemoryFileError = 2016;

// A file of pages over memory: pages never written read as zeros, so files
// of many pages cost only the pages that hold something. It records what
// the header code asked of it.
class MemoryEngineFile : public CHeaderFileAccess {
 public:
  static constexpr u32 kBlock = 32768;

  int readBytes(void* buffer, u64 offset, u32 length) override;
  int writeBytes(const void* buffer, u64 offset, u32 length) override;
  int getFileSize(u64* bytes) override;
  int setFileSize(u64 bytes) override;
  int sync() override;
  void getName(CXString* name) override;
  int flushAndReleaseCachePage(int lf, u32 index) override;
  int getWritePerm() override { return writable; }
  int useJournaling(int on) override;

  // The whole file (only for small files), and a file made of `bytes`.
  std::string bytes() const;
  void setBytes(const std::string& bytes);
  // Any range of it.
  std::string bytesAt(u64 offset, u32 length);

  u64 size = 0;
  std::map<u64, std::string> blocks;
  int writable = 1;
  bool failWrites = false;
  int syncs = 0;
  int writes = 0;
  std::vector<int> journalSwitches;
  std::vector<std::pair<int, u32>> releasedCachePages;
};

// The content of a header area, field by field.
struct tHeaderImage {
  std::string magic = ".vkf";
  unsigned version = 16;
  unsigned minorVersion = 0;
  unsigned headerSize = 32768;
  unsigned pageSize = 32768;
  unsigned pageCount = 1;
  unsigned flags = 0;
  unsigned logicalFileCount = 1;
  // The directory (slots not given are 0xFFFFFFFF) and the entries in their
  // order on disk.
  std::vector<unsigned> directory = {0};
  std::vector<unsigned> entries;
};

// The header area of `image` as bytes, `headerSize` long (at least 16384),
// with every number in big-endian order when `bigEndian` (so in the order
// opposite to this host's), else little-endian. Entries are 32-bit unless
// the version is 11 or below.
std::string headerBytes(const tHeaderImage& image, bool bigEndian);

// An empty catalog file of format `version`: from version 12 a new file
// that differs only in its version; below 12 the older header of nine
// pages with the older maps.
std::string emptyCatalogBytes(unsigned version);

// `value` as `width` bytes in the given order.
std::string numberBytes(unsigned long long value, int width, bool bigEndian);

#endif  // VLDBENGINE_TESTS_HEADER_TEST_SUPPORT_H
