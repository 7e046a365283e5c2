// The input of the package fuzz target: members of a package, each framed
// as a name length (one byte), the name (UTF-8), a data length (four bytes,
// big-endian) and the data. The seed maker frames the members of the
// package reader's test packages the same way, and the package benchmark
// its generated packages. The members are served by an in-memory package
// folder, whose findRelatedAssetByName takes member paths.

#ifndef FUZZ_FUZZ_PACKAGE_MEMBERS_H
#define FUZZ_FUZZ_PACKAGE_MEMBERS_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "AssetAccessStub.h"
#include "CByteReader.h"
#include "CXString.h"
#include "FuzzBytesAsset.h"

inline std::string fuzzFramedMember(const std::string& name, const std::string& bytes) {
  std::string framed(1, char(name.size() & 0xFF));
  framed += name.substr(0, 0xFF);
  for (const int shift : {24, 16, 8, 0}) framed += char((bytes.size() >> shift) & 0xFF);
  return framed + bytes;
}

// One member: its bytes as a stream and an access over that stream.
struct tFramedMember {
  tFramedMember(const uint8_t* bytes, size_t count) : data(bytes), size(count), stream(bytes, count), access(&stream) {}
  const uint8_t* data;
  size_t size;
  CBytesStream stream;
  CBytesAsset access;
};

// A package folder over framed bytes, which it does not own: the members
// by name, a later member of a name replacing an earlier one; a member cut
// off by the end of the bytes ends the list. It counts no references: it
// lives on its user's stack.
class CFuzzPackage final : public CAssetAccessStub {
 public:
  CFuzzPackage(const uint8_t* data, size_t size) {
    CByteReader reader(data, size);
    while (!reader.atEnd()) {
      const u8 nameLength = reader.readU8();
      const u8* const name = reader.readBytes(nameLength);
      const u32 length = reader.readBE32();
      const u8* const bytes = reader.readBytes(length);
      if (reader.failed()) break;
      m_members[std::string(reinterpret_cast<const char*>(name), nameLength)] =
          std::make_unique<tFramedMember>(bytes, length);
    }
  }

  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 1; }
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess*,
                                     IAssetAccess** related) override {
    *related = nullptr;
    if (!(relation == ID_AssetRelationContains) || !name) return kcomFailure;
    const auto found = m_members.find(CXString(name).getUTF8String());
    if (found == m_members.end()) return kcomFailure;
    *related = &found->second->access;
    return kcomSuccess;
  }

  const std::map<std::string, std::unique_ptr<tFramedMember>>& members() const { return m_members; }

 private:
  std::map<std::string, std::unique_ptr<tFramedMember>> m_members;
};

#endif  // FUZZ_FUZZ_PACKAGE_MEMBERS_H
