// What the tests of the pack XML form share: packs made from items, the
// text the streaming writer writes, and the packs both readers read.

#ifndef ORVANLIB_TESTS_PACK_XML_TEST_SUPPORT_H
#define ORVANLIB_TESTS_PACK_XML_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "PackTestSupport.h"
#include "TestStreams.h"
#include "VelmoraNamespaces.h"
#include "XMLTestSupport.h"
#include "xmlPackXML.h"

inline const std::string kPackageNamespace = kVelmoraPackageNamespace;
// The namespace declaration of the streaming writer's first element.
inline const std::string kNamespaceDeclaration = " xmlns:ns=\"" + kPackageNamespace + "\"";

// The bytes of values in host order.
template <class T>
std::string bytesOf(std::initializer_list<T> values) {
  std::string bytes(values.size() * sizeof(T), '\0');
  std::memcpy(bytes.data(), std::data(values), bytes.size());
  return bytes;
}

// One item of a record or list made by the tests.
struct TestItem {
  u32 key;  // not used in lists
  u32 type;
  std::string bytes;
};

inline Pack recordOf(std::initializer_list<TestItem> items) {
  Pack pack = Pack::record();
  for (const TestItem& item : items) {
    EXPECT_EQ(1, upkRecPutPtr(pack.get(), item.key, item.type, item.bytes.data(), u32(item.bytes.size())));
  }
  return pack;
}

inline Pack listOf(std::initializer_list<TestItem> items) {
  Pack pack = Pack::list();
  for (const TestItem& item : items) {
    EXPECT_EQ(1, upkListAppendPtr(pack.get(), item.type, item.bytes.data(), u32(item.bytes.size())));
  }
  return pack;
}

// A nested record or list as an item: its type and the bytes behind its
// type word.
inline TestItem nested(u32 key, const Pack& pack) {
  const std::string bytes = pack.bytes();
  u32 type;
  std::memcpy(&type, bytes.data(), sizeof type);
  return {key, type, bytes.substr(4)};
}

// The pack's bytes in the big-endian external form.
inline std::string bigEndianBytes(const Pack& pack) {
  Pack copy(pack.bytes());
  EXPECT_EQ(1, upkSwap(copy.get(), 0));
  return copy.bytes();
}

// What xmlPackToXMLDataStream writes, or "<failed>".
inline std::string packXML(unsigned char** pack, int encoding = 0, int indent = 0) {
  MemoryStream stream;
  return xmlPackToXMLDataStream(pack, encoding, indent, &stream) ? stream.bytes : "<failed>";
}

// The bytes of the pack that xmlBufferToPack reads, or "<failed>".
inline std::string streamingRead(const std::string& xml) {
  unsigned char** pack = nullptr;
  if (!xmlBufferToPack(xml.data(), int(xml.size()), &pack)) return "<failed>";
  return Pack::adopt(pack).bytes();
}

// The bytes of the pack that xmlNodeToPack reads from `node`, or
// "<failed>".
inline std::string domRead(IDOMNode* node) {
  unsigned char** pack = nullptr;
  if (!xmlNodeToPack(node, &pack)) return "<failed>";
  return Pack::adopt(pack).bytes();
}

#endif  // ORVANLIB_TESTS_PACK_XML_TEST_SUPPORT_H
