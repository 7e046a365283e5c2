// The picture field value (CPixmapFieldValue.h) over real thumbnail packs
// of the memory pixmap: the bytes a record stores, turning, the picture's
// dimensions, and the thumbnail of an item with its width and height.
// Each case runs in a child process.

#include <gtest/gtest.h>

#include <vector>

#include "CInterfacePtr.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CPixmapFieldValue.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IPack.h"
#include "IPixmap.h"
#include "ITable.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "items/ItemSaveTestSupport.h"
#include "uthThumbnail.h"

namespace {

// The sides differ so that a quarter turn shows in the dimensions.
constexpr unsigned kWidth = 8;
constexpr unsigned kHeight = 4;

// A thumbnail pack of a `width` x `height` colour picture.
CInterfacePtr<IPack> thumbnail(unsigned width = kWidth, unsigned height = kHeight) {
  CInterfacePtr<IPixmap> pixmap;
  CInterfacePtr<IPixmapOperations> operations;
  CInterfacePtr<IPack> pack;
  std::vector<unsigned char> pixels(size_t(width) * height * 3, 0);
  // The values step by 7 and wrap at 256 (index 36 gives 252, index 37 gives 3), so the picture is
  // not one flat colour.
  for (size_t index = 0; index < pixels.size(); ++index) pixels[index] = (unsigned char)(index * 7);
  EXPECT_EQ(kcomSuccess, createMemoryPixmapInstance(&pixmap));
  // Filling and encoding belong to a second interface of the same object, so the pixmap is asked
  // for it here.
  EXPECT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)));
  // The depth and size are set before the pixels, since the rectangle filled next covers the whole
  // picture.
  EXPECT_EQ(kcomSuccess, operations->setInfo(24, width, height));
  EXPECT_EQ(kcomSuccess, operations->setPixelsInRect(24, width, height, unsigned(pixels.size()), pixels.data(), 0, 0,
                                                     width, height));
  EXPECT_EQ(kcomSuccess, operations->compressToPack(&pack));
  return pack;
}

CInterfacePtr<CPixmapFieldValue> valueOf(IPack* pack) {
  CInterfacePtr<CPixmapFieldValue> value;
  // The message is evaluated only when the expectation fails, so takeError does not run after a
  // success.
  EXPECT_EQ(1, CPixmapFieldValue::newObject(pack, &value)) << takeError();
  return value;
}

std::vector<unsigned char> bytesOf(CPixmapFieldValue* value) {
  int has = 0;
  CStdArray<unsigned char> bytes;
  EXPECT_EQ(1, value->getCoreValue(&has, &bytes)) << takeError();
  // The bytes are copied out because the array ends with this function. A value without a picture
  // has count 0 and gives an empty vector.
  return std::vector<unsigned char>(bytes.elements, bytes.elements + bytes.count);
}

std::pair<unsigned, unsigned> sizeOf(CPixmapFieldValue* value) {
  unsigned width = 0, height = 0;
  EXPECT_EQ(1, value->getWidth(&width)) << takeError();
  EXPECT_EQ(1, value->getHeight(&height)) << takeError();
  return {width, height};
}

// A pixmap that is no memory pixmap: it shows the pixels of one but cannot
// encode itself.
class ForeignPixmap final : public IPixmap {
 public:
  // The wrapped pixmap is not counted here, so it has to outlive this object.
  explicit ForeignPixmap(IPixmap* pixels) : m_pixels(pixels) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    // Refusing every other interface, IPixmapOperations included, is what makes this pixmap unable
    // to encode itself.
    if (iid != IID_IUnknown && iid != IID_IPixmap) return kcomNoInterface;
    *out = static_cast<IPixmap*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  // Reaching 0 deletes nothing, because the test keeps the object on the stack.
  u32 Release() override { return --m_count; }
  tResultCode getInfo(unsigned* bits, unsigned* width, unsigned* height) override {
    return m_pixels->getInfo(bits, width, height);
  }
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned size,
                              void* buffer) override {
    return m_pixels->getPixelsInRect(left, top, right, bottom, size, buffer);
  }
  tResultCode getQuality(int* quality) override { return m_pixels->getQuality(quality); }
  tResultCode setQuality(int quality) override { return m_pixels->setQuality(quality); }

 private:
  IPixmap* const m_pixels;
  // The one reference stands for the test itself, so balanced calls to AddRef and Release never
  // bring the count to 0.
  u32 m_count = 1;
};

}  // namespace

// The stored bytes, read back into a pack in host order, give the same
// bytes again.
TEST(PixmapFieldValue, StoredBytesRoundTrip) {
  inChildProcess([] {
    CInterfacePtr<CPixmapFieldValue> value = valueOf(thumbnail());
    const std::vector<unsigned char> stored = bytesOf(value);
    ASSERT_FALSE(stored.empty());
    CInterfacePtr<IPack> loaded;
    ASSERT_EQ(kcomSuccess, createPackInstance(&loaded));
    ASSERT_EQ(kcomSuccess, loaded->readFromBuffer(stored.data(), unsigned(stored.size())));
    // The buffer holds the stored byte order. The pack has to be in host order before a value is
    // made from it; getCoreValue then produces the stored order again.
    ASSERT_EQ(kcomSuccess, loaded->swap(0));
    EXPECT_EQ(stored, bytesOf(valueOf(loaded)));
    EXPECT_EQ(std::make_pair(kWidth, kHeight), sizeOf(valueOf(loaded)));

    CInterfacePtr<CPixmapFieldValue> empty;
    ASSERT_EQ(1, CPixmapFieldValue::newObject(&empty));
    // Starts at 1 so that the call has to clear it. Asking for the flag alone, with a null array,
    // is allowed.
    int has = 1;
    EXPECT_EQ(1, empty->getCoreValue(&has, nullptr));
    EXPECT_EQ(0, has);
    EXPECT_EQ(std::vector<unsigned char>{}, bytesOf(empty));
    // Without a picture the dimensions are read successfully as 0 by 0, whereas asking for the
    // pixmap itself fails with error 54.
    EXPECT_EQ(std::make_pair(0u, 0u), sizeOf(empty));
    CInterfacePtr<IPixmap> none;
    EXPECT_EQ(0, empty->getIPixmap(0, 0, 0, &none));
    EXPECT_EQ(54u, takeError());
    CInterfacePtr<CPixmapFieldValue> nothing;
    // A null pack is an error and does not give an empty value; the form of newObject without a
    // pack makes that one.
    EXPECT_EQ(0, CPixmapFieldValue::newObject(nullptr, &nothing));
    EXPECT_EQ(28u, takeError());
  });
}

// A zero turn leaves the pack alone (a damaged one too); a full turn
// decodes and encodes again; quarter turns swap the sides; other angles are
// refused and change nothing.
TEST(PixmapFieldValue, RotationsByQuarterTurns) {
  inChildProcess([] {
    CInterfacePtr<IPack> damaged = thumbnail();
    // Only the picture data is emptied. The pack can still be wrapped and stored, but decoding it
    // fails.
    ASSERT_EQ(kcomSuccess, damaged->putByteArray(kuthKeyData, nullptr, 0));
    CInterfacePtr<CPixmapFieldValue> broken = valueOf(damaged);
    const std::vector<unsigned char> brokenBytes = bytesOf(broken);
    EXPECT_EQ(1, broken->rotate(0));
    EXPECT_EQ(brokenBytes, bytesOf(broken));
    // 360 degrees ends where it began but still goes through decoding, so it fails on this pack
    // where 0 succeeded.
    EXPECT_EQ(0, broken->rotate(360));
    // Takes the error of the failed turn, so that the 223 checked below belongs to the turn by 45
    // degrees.
    takeError();

    CInterfacePtr<CPixmapFieldValue> value = valueOf(thumbnail());
    const std::vector<unsigned char> before = bytesOf(value);
    EXPECT_EQ(0, value->rotate(45));
    EXPECT_EQ(223u, takeError());
    EXPECT_EQ(before, bytesOf(value));
    EXPECT_EQ(1, value->rotate(360)) << takeError();
    // Only the size is compared after the full turn: the picture was encoded again, and lossy
    // coding need not give the same bytes.
    EXPECT_EQ(std::make_pair(kWidth, kHeight), sizeOf(value));
    // Negative angles are accepted too; 8 by 4 becomes 4 by 8.
    EXPECT_EQ(1, value->rotate(-90)) << takeError();
    EXPECT_EQ(std::make_pair(kHeight, kWidth), sizeOf(value));
    CInterfacePtr<IPixmap> decoded;
    // The width and height items of the pack and the encoded picture are separate data. Decoding
    // shows that the picture itself was turned and agrees with them.
    ASSERT_EQ(1, value->getIPixmap(0, 0, 0, &decoded)) << takeError();
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, decoded->getInfo(&bits, &width, &height));
    EXPECT_EQ(kHeight, width);
    EXPECT_EQ(kWidth, height);
  });
}

// A pack without its width item says so.
TEST(PixmapFieldValue, AMissingWidthFails) {
  inChildProcess([] {
    CInterfacePtr<IPack> pack = thumbnail();
    ASSERT_EQ(kcomSuccess, pack->deleteItem(kuthKeyWidth));
    unsigned width = 7;
    // Wrapping such a pack succeeds. The missing item is noticed only when the width is asked for.
    EXPECT_EQ(0, valueOf(pack)->getWidth(&width));
    takeError();
  });
}

// Setting an item's thumbnail sets its width and height beside it, and
// the save stores all three.
TEST(PixmapFieldValue, TheThumbnailBringsItsDimensions) {
  inChildProcess([] {
    SaveScope scope(1);
    // The engine's table needs both fields before the collection is made and the item saved, or
    // there would be no place for the two numbers.
    addEngineField(engineTable(scope.client), g_fidThumbnailWidth, tFieldType{kFieldTypeInt32, CXString()});
    addEngineField(engineTable(scope.client), g_fidThumbnailHeight, tFieldType{kFieldTypeInt32, CXString()});
    CInterfacePtr<CItemCollection> collection = scope.newCollection();
    ASSERT_TRUE(collection);
    CInterfacePtr<CItem> item = storedItem(collection, scope.ids[0]);
    ASSERT_TRUE(item);
    // 12 by 5 differs from the default thumbnail, so the numbers checked can only come from this
    // picture.
    CInterfacePtr<CPixmapFieldValue> value = valueOf(thumbnail(12, 5));
    ASSERT_EQ(1, item->setPixmapValue(g_fidThumbnail, value)) << takeError();
    int width = 0, height = 0;
    // Read before the save: setPixmapValue alone has filled both fields, as nothing here sets them
    // directly.
    EXPECT_EQ(1, item->getInt32Value(g_fidThumbnailWidth, &width)) << takeError();
    EXPECT_EQ(1, item->getInt32Value(g_fidThumbnailHeight, &height)) << takeError();
    EXPECT_EQ(12, width);
    EXPECT_EQ(5, height);
    ASSERT_EQ(1, item->save()) << takeError();
    // A new collection is used so that the item is read from storage and not taken from the one
    // just changed.
    CInterfacePtr<CItem> stored = storedItem(scope.newCollection(), scope.ids[0]);
    ASSERT_TRUE(stored);
    EXPECT_EQ(1, stored->getInt32Value(g_fidThumbnailWidth, &width)) << takeError();
    EXPECT_EQ(1, stored->getInt32Value(g_fidThumbnailHeight, &height)) << takeError();
    EXPECT_EQ(12, width);
    EXPECT_EQ(5, height);
    CInterfacePtr<CPixmapFieldValue> read;
    ASSERT_EQ(1, stored->getPixmapValue(g_fidThumbnail, &read)) << takeError();
    EXPECT_EQ(bytesOf(value), bytesOf(read));
  });
}

// A memory pixmap encodes itself; any other pixmap is copied into one of
// its size and depth first.
TEST(PixmapFieldValue, SetPixmapEncodesMemoryAndOtherPixmaps) {
  inChildProcess([] {
    CInterfacePtr<CPixmapFieldValue> source = valueOf(thumbnail(6, 3));
    CInterfacePtr<IPixmap> decoded;
    ASSERT_EQ(1, source->getIPixmap(0, 0, 0, &decoded)) << takeError();
    // Starts without a pack, so setIPixmap has to create the whole picture.
    CInterfacePtr<CPixmapFieldValue> own;
    ASSERT_EQ(1, CPixmapFieldValue::newObject(&own));
    EXPECT_EQ(1, own->setIPixmap(decoded)) << takeError();
    EXPECT_EQ(std::make_pair(6u, 3u), sizeOf(own));
    ForeignPixmap foreign(decoded);
    // Starts with an 8 by 4 picture, so 6 by 3 afterwards shows that the old one was replaced.
    CInterfacePtr<CPixmapFieldValue> copied = valueOf(thumbnail());
    EXPECT_EQ(1, copied->setIPixmap(&foreign)) << takeError();
    EXPECT_EQ(std::make_pair(6u, 3u), sizeOf(copied));
    CInterfacePtr<IPixmap> back;
    ASSERT_EQ(1, copied->getIPixmap(0, 0, 0, &back)) << takeError();
    // 6 by 3 pixels of 3 bytes are 54 bytes.
    std::vector<unsigned char> expected(6 * 3 * 3), got(6 * 3 * 3);
    ASSERT_EQ(kcomSuccess, decoded->getPixelsInRect(0, 0, 6, 3, unsigned(expected.size()), expected.data()));
    ASSERT_EQ(kcomSuccess, back->getPixelsInRect(0, 0, 6, 3, unsigned(got.size()), got.data()));
    // JPEG coding moves pixels a little, never far.
    for (size_t index = 0; index < got.size(); ++index) EXPECT_NEAR(int(expected[index]), int(got[index]), 40) << index;
  });
}
