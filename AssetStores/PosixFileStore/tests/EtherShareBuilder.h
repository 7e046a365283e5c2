// EtherShare information files for the tests, built byte by byte as the
// layout gives them (../doc/mac_companions.md): the 64-byte header, the
// comment at 116 and the resource fork at 512.

#ifndef POSIX_FILE_STORE_TESTS_ETHER_SHARE_BUILDER_H
#define POSIX_FILE_STORE_TESTS_ETHER_SHARE_BUILDER_H

#include <string>

#include "AppleDoubleBuilder.h"

struct tTestEtherShareFile {
  u16 version = 0x0102;
  u32 fileID = 4711;
  u32 created = 1000000;
  std::string type = "TEXT";
  std::string creator = "8BIM";
  u16 flags = 0x0100;
  u8 commentLength = 0;
  std::string comment;
  // The file's size before the fork (at least 117 + the comment).
  size_t size = 512;
  std::string fork;
};

inline std::string etherShareBytes(const tTestEtherShareFile& file) {
  std::string bytes = be32(0x03681093) + be32(0) + be16(file.version) + be16(0) + be16(0) + be16(0) + be32(0) +
                      be32(file.fileID) + be32(file.created) + be32(0) +
                      finderInfoBytes(file.type, file.creator, file.flags) + std::string(16, '\0');
  bytes.resize(116, '\0');
  bytes += char(file.commentLength);
  bytes += file.comment;
  bytes.resize(file.size, '\0');
  return bytes + file.fork;
}

#endif  // POSIX_FILE_STORE_TESTS_ETHER_SHARE_BUILDER_H
