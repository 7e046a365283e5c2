// Slide references for the tests: made as the store will make them (a
// reference with the module's options and manager, here none), their
// stored bytes, record packs laid out by a test, and presentations whose
// slides have given IDs.

#ifndef PPT_TESTS_SLIDE_REFERENCES_H
#define PPT_TESTS_SLIDE_REFERENCES_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "FourCharCode.h"
#include "PowerPointAssetRef.h"
#include "PresentationReading.h"
#include "upkPack.h"

inline CInterfacePtr<IAssetRef> emptyReference() {
  CPowerPointAssetRef* const made = new CPowerPointAssetRef();
  made->initialize(nullptr, nullptr);
  CInterfacePtr<IAssetRef> ref;
  EXPECT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(&ref)));
  made->ExternalRelease();
  return ref;
}

inline CInterfacePtr<IPowerPointAssetRef> slideRefOf(IAssetRef* ref) {
  CInterfacePtr<IPowerPointAssetRef> slides;
  EXPECT_EQ(kcomSuccess, ref->QueryInterface(IID_IPowerPointAssetRef, reinterpret_cast<void**>(&slides)));
  return slides;
}

inline CInterfacePtr<IAssetRef> slideReference(const CSlide& slide) {
  CInterfacePtr<IAssetRef> ref = emptyReference();
  EXPECT_EQ(kcomSuccess, slideRefOf(ref)->setSlide(slide));
  return ref;
}

// The slide recorded; (99, 99) when the reference records none.
inline CSlide referencedSlide(IAssetRef* ref) {
  CSlide slide(99, 99);
  slideRefOf(ref)->getSlide(&slide);
  return slide;
}

inline std::string streamBytes(IDataStream* stream) {
  u64 size = 0;
  std::string bytes;
  if (stream->getSize(&size) != kcomSuccess || stream->setPos(0) != kcomSuccess) return bytes;
  bytes.resize(size);
  if (size && stream->read(bytes.data(), size) != kcomSuccess) bytes.clear();
  return bytes;
}

inline CInterfacePtr<IDataStream> savedStream(const CSlide& slide) {
  CInterfacePtr<IDataStream> stream = memoryStreamOf("");
  EXPECT_EQ(kcomSuccess, slideReference(slide)->saveToStream(stream));
  return stream;
}

// The stored bytes of `pack`, which is disposed of.
inline std::string packBytes(unsigned char** pack) {
  CInterfacePtr<IDataStream> stream = memoryStreamOf("");
  EXPECT_EQ(1, CPackUtils::writePackToDataStream(pack, stream));
  upkDispose(pack);
  return streamBytes(stream);
}

// A record pack of longs, or an empty pack of `type`.
inline unsigned char** recordOf(std::initializer_list<std::pair<u32, int32>> items, u32 type = "reco"_4cc) {
  unsigned char** pack = nullptr;
  EXPECT_EQ(1, type == "reco"_4cc ? upkNewRec(&pack) : upkNewList(&pack));
  for (const auto& [key, value] : items) EXPECT_EQ(1, upkRecPutLong(pack, key, value));
  return pack;
}

// A record whose 'SlID' is a one-byte flag, beside a good 'SlIX'.
inline unsigned char** recordWithFlagId() {
  unsigned char** pack = recordOf({{"SlIX"_4cc, 1}});
  EXPECT_EQ(1, upkRecPutBool(pack, "SlID"_4cc, 1));
  return pack;
}

inline CInterfacePtr<IAssetRef> loadedReference(unsigned char** pack) {
  CInterfacePtr<IAssetRef> ref = emptyReference();
  EXPECT_EQ(kcomSuccess, ref->loadFromStream(memoryStreamOf(packBytes(pack))));
  return ref;
}

// Slides of the first master with these IDs, in this order.
inline PptPresentation slidesWithIds(std::initializer_list<u32> ids) {
  PptPresentation presentation;
  for (u32 id : ids) presentation.slides.push_back({id, slideContainer(kFirstMaster, {}), {}});
  presentation.masters = {{kFirstMaster, mainMasterContainer({}), {}}};
  return presentation;
}

#endif  // PPT_TESTS_SLIDE_REFERENCES_H
