// The configurable filter's format definitions in a private option set: a
// definition saved, read back, found in the other byte order under the
// byte-reversed ID, damaged or deleted; and the list of them, read again
// only when its flag asks for it. The thumbnails decode through the built
// OrvanComponents.

#include "GenericFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CPackOwner.h"
#include "FourCharCode.h"
#include "IPixmap.h"
#include "MemoryOptions.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "ummHandles.h"
#include "upkPack.h"

namespace {

// The three integer parts read differently when their bytes are reversed, so an ID and its
// reversed form are distinct keys.
_GUID idOf(u32 first) { return {first, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}}; }

// Reverses the integer parts and leaves the last eight bytes alone: 0x11223344 becomes 0x44332211,
// 0x1234 becomes 0x3412 and 0x5678 becomes 0x7856. Applied twice it gives the ID back.
_GUID reversedOf(_GUID id) {
  id.Data1 = __builtin_bswap32(id.Data1);
  id.Data2 = __builtin_bswap16(id.Data2);
  id.Data3 = __builtin_bswap16(id.Data3);
  return id;
}

// The pack's bytes, in host order or in the other one.
std::string bytesOf(unsigned char** pack, bool otherOrder) {
  // upkSwap works on the pack in place, so the bytes copied below are already in the other order.
  if (otherOrder) {
    EXPECT_EQ(1, upkSwap(pack, 0));
  }
  return std::string(reinterpret_cast<const char*>(*pack), ommGetHdlSize(pack));
}

// A stored definition with the three required texts, but for `leaveOut`.
std::string definition(const char* name, u32 leaveOut = 0, bool otherOrder = false) {
  CPackOwner pack;
  EXPECT_EQ(1, upkNewRec(&pack.pack));
  // A `leaveOut` of 0 equals none of the keys, so by default all three texts are written.
  for (const auto& [key, text] : {std::pair{"name"_4cc, name}, {"extn"_4cc, "gen"}, {"type"_4cc, "GEN "}}) {
    if (key != leaveOut) {
      EXPECT_EQ(1, upkRecPutCXString(pack.pack, key, CXString(text)));
    }
  }
  // The command, its lock and the application flag are in every definition made here, but no
  // 'FFID' and no 'thmb'. The test of the empty identifier relies on their absence.
  EXPECT_EQ(1, upkRecPutCXString(pack.pack, "cmdL"_4cc, CXString("conv $INPUT $PREVIEW.png")));
  EXPECT_EQ(1, upkRecPutBool(pack.pack, "lckL"_4cc, 1));
  EXPECT_EQ(1, upkRecPutBool(pack.pack, "eapp"_4cc, 1));
  return bytesOf(pack.pack, otherOrder);
}

// The component module is registered once for the whole suite, while each test has its own
// options. The formats are bound to those options by pointer, so they must not outlive the test.
class GenericFormatTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const osFileSpec components(ORVANCOMPONENTS_MODULE_PATH);
    ASSERT_EQ(1, comregRegisterModule(&components));
  }
  void store(const _GUID& id, const std::string& bytes) { options.binaries[CMemoryOptions::key(id)] = bytes; }
  // Lays the GUIDs end to end in host layout. `extraBytes` adds filler that does not make up a
  // whole ID, to test the size remainder.
  void listIDs(const std::vector<_GUID>& ids, size_t extraBytes = 0) {
    std::string list(reinterpret_cast<const char*>(ids.data()), ids.size() * sizeof(_GUID));
    store(kGenericFormatIDListOption, list + std::string(extraBytes, '\x7F'));
  }
  // Loads a new object from the options and checks the result of the load itself. The object is
  // returned even when a failure was expected, so such callers just drop it.
  CInterfacePtr<CGenericFormat> loaded(const _GUID& id, int expected = 1) {
    CGenericFormat* format = nullptr;
    EXPECT_EQ(1, CGenericFormat::newObject(&options, &format));
    EXPECT_EQ(expected, format->load(id));
    // newObject gives one reference and the pointer takes its own. Release then gives up the
    // first, which has to come after the pointer holds the object or the object would be gone.
    CInterfacePtr<CGenericFormat> held(format);
    format->Release();
    return held;
  }
  std::vector<std::string> names(CGenericFormatList& list) {
    std::vector<std::string> found;
    for (unsigned index = 0; index < list.size(); ++index) {
      CGenericFormat* format = nullptr;
      // get() adds a reference on each call, so every format is released once its name has been
      // copied out.
      EXPECT_EQ(1, list.get(index, &format));
      found.push_back(format->getName().getUTF8String());
      format->Release();
    }
    return found;
  }

  CMemoryOptions options;
};

TEST_F(GenericFormatTest, SavedDefinitionsReadBackWhole) {
  CGenericFormat* made = nullptr;
  ASSERT_EQ(1, CGenericFormat::newObject(&options, &made));
  CInterfacePtr<CGenericFormat> format(made);
  made->Release();
  ASSERT_EQ(1, format->createNew());
  EXPECT_EQ(1, format->isNewlyCreated());
  format->setName(CXString("Layouts"));
  format->setExtension(CXString("lay"));
  format->setFileType(CXString("LAY "));
  format->setFileFormatIdentifier(CXString("application/x-layout"));
  format->setUseExternalApplication(1);
  // Commands are set for two platforms and a lock for a third, so a mix-up of the platform keys
  // would show when they are read back.
  format->setExternalCommand(kExternalPlatformLinux, CXString("conv $INPUT $PREVIEW.jpg"));
  format->setExternalCommand(kExternalPlatformWindows, CXString("conv.exe $INPUT"));
  format->setLockExternalCommand(kExternalPlatformSolaris, 1);
  EXPECT_EQ(1, format->hasChanged());
  ASSERT_EQ(1, format->save());
  // Saving ends the newly created state.
  EXPECT_EQ(0, format->isNewlyCreated());

  // A second object is loaded by the ID, so what it shows can come only from the stored bytes and
  // not from the object that was saved.
  CInterfacePtr<CGenericFormat> read = loaded(format->getID());
  EXPECT_EQ("Layouts", read->getName().getUTF8String());
  EXPECT_EQ("lay", read->getExtension().getUTF8String());
  EXPECT_EQ("LAY ", read->getFileType().getUTF8String());
  EXPECT_EQ("application/x-layout", read->getFileFormatIdentifier().getUTF8String());
  EXPECT_EQ(1, read->useExternalApplication());
  EXPECT_EQ("conv.exe $INPUT", read->getExternalCommand(kExternalPlatformWindows).getUTF8String());
  EXPECT_EQ(1, read->getLockExternalCommand(kExternalPlatformSolaris));
  EXPECT_EQ(0, read->getLockExternalCommand(kExternalPlatformLinux));
  EXPECT_EQ(0, read->isNewlyCreated());
  // Loading fills the fields without counting as a change.
  EXPECT_EQ(0, read->hasChanged());
  CXString type;
  // The type is taken from the running platform's command. Only the Linux one contains `$PREVIEW`,
  // so the test expects to run there, and ".jpg" yields "jpg" without the dot.
  ASSERT_EQ(1, read->getPreviewFileType(&type));
  EXPECT_EQ("jpg", type.getUTF8String());
}

TEST_F(GenericFormatTest, ADefinitionOfTheOtherByteOrderIsFoundUnderTheReversedID) {
  const _GUID id = idOf(0x11223344);
  // Nothing is stored under `id` itself, which is what makes load() turn to the reversed ID.
  store(reversedOf(id), definition("Swapped", 0, true));
  CInterfacePtr<CGenericFormat> format = loaded(id);
  EXPECT_EQ("Swapped", format->getName().getUTF8String());
  EXPECT_EQ("conv $INPUT $PREVIEW.png", format->getExternalCommand(kExternalPlatformLinux).getUTF8String());
  EXPECT_EQ(1, format->getLockExternalCommand(kExternalPlatformLinux));
  const _GUID kept = format->getID(), reversed = reversedOf(id);
  EXPECT_EQ(0, std::memcmp(&kept, &reversed, sizeof kept)) << "the definition keeps the reversed ID";
  ASSERT_EQ(1, format->save());
  // Saved back in host order under the reversed ID.
  const std::string& saved = options.binaries[CMemoryOptions::key(reversed)];
  // Starts at 1, so the 0 expected below has to be written by upkDetect.
  unsigned char otherOrder = 1;
  ASSERT_EQ(1, upkDetect(saved.data(), u32(saved.size()), &otherOrder));
  EXPECT_EQ(0, otherOrder);
  // Asked for directly by the reversed ID, the definition now loads as an ordinary one in host
  // order.
  EXPECT_EQ("Swapped", loaded(reversedOf(id))->getName().getUTF8String());
}

TEST_F(GenericFormatTest, StoredDefinitionsLoadByTheirKeys) {
  // Each required text is left out in turn. Bytes of the other order fail under the host's own ID,
  // because they are accepted only under the reversed one.
  const struct {
    const char* what;
    std::string bytes;
    int loads;
  } cases[] = {
      {"complete", definition("A"), 1},
      {"without type", definition("A", "type"_4cc), 0},
      {"without name", definition("A", "name"_4cc), 0},
      {"without extension", definition("A", "extn"_4cc), 0},
      {"deleted", std::string(1, '\0'), 0},
      {"in the other byte order under the host's ID", definition("A", 0, true), 0},
      {"random bytes", std::string("\x12\x34\x56\x78\x9a\xbc\xde\xf0", 8), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case overwrites the same ID, so a load cannot find the definition of an earlier case.
    store(idOf(1), c.bytes);
    loaded(idOf(1), c.loads);
  }
}

TEST_F(GenericFormatTest, AnEmptyIdentifierIsNeitherReadNorSaved) {
  store(idOf(2), definition("Plain"));
  CInterfacePtr<CGenericFormat> format = loaded(idOf(2));
  EXPECT_TRUE(format->getFileFormatIdentifier().isEmpty());
  ASSERT_EQ(1, format->save());
  const std::string& saved = options.binaries[CMemoryOptions::key(idOf(2))];
  unsigned char** handle = nullptr;
  // The saved bytes are copied into a new handle, which `pack` then owns, so that the keys can be
  // looked up in the pack itself.
  ASSERT_EQ(1, ummNewHdlFromPtr(saved.data(), u32(saved.size()), &handle));
  CPackOwner pack(handle);
  // Set to 1 beforehand, so that the 0 below shows the key was looked up and not found.
  unsigned char has = 1;
  ASSERT_EQ(1, upkRecHasKey(pack.pack, "FFID"_4cc, &has));
  EXPECT_EQ(0, has);
  ASSERT_EQ(1, upkRecHasKey(pack.pack, "thmb"_4cc, &has));
  EXPECT_EQ(0, has);
}

TEST_F(GenericFormatTest, AThumbnailOfItsOwnTurnsTheApplicationOff) {
  store(idOf(3), definition("Pictured"));
  CInterfacePtr<CGenericFormat> format = loaded(idOf(3));
  ASSERT_EQ(1, format->useExternalApplication());
  // These bytes begin like a GIF. The setter takes any bytes, and their kind matters only when
  // getCustomThumbnail decodes them, so they are also saved and read back unchanged.
  const std::vector<unsigned char> notAPicture = {'G', 'I', 'F', '8', '9', 'a'};
  ASSERT_EQ(1, format->setCustomThumbnailData(notAPicture));
  // The stored definition had the application on; setting the thumbnail alone turned it off.
  EXPECT_EQ(0, format->useExternalApplication());
  EXPECT_EQ(1, format->hasChanged());
  EXPECT_EQ(notAPicture, format->getCustomThumbnailData());
  IPixmap* pixmap = nullptr;
  EXPECT_EQ(0, format->getCustomThumbnail(&pixmap)) << "neither JPEG nor PNG";
  ASSERT_EQ(1, format->save());
  EXPECT_EQ(notAPicture, loaded(idOf(3))->getCustomThumbnailData());
}

TEST_F(GenericFormatTest, TheListSkipsWhatCannotBeLoadedAndRereadsOnlyWhenAsked) {
  store(idOf(10), definition("First"));
  store(idOf(11), std::string(1, '\0'));  // deleted
  store(idOf(12), definition("Third", "type"_4cc));
  store(idOf(13), definition("Fourth"));
  listIDs({idOf(10), idOf(11), idOf(12), idOf(13)});
  CGenericFormatList list;
  // Forced, so the list is read whatever the flag says. The deleted entry and the one without a
  // type are passed over and the rest close up: "Fourth" is at index 1, not 3.
  list.load(&options, 1);
  EXPECT_EQ((std::vector<std::string>{"First", "Fourth"}), names(list));
  EXPECT_EQ(1, options.integers[CMemoryOptions::key(kGenericFormatListReadOption)]);

  // 40 bytes: two IDs and a remainder that is ignored.
  listIDs({idOf(13), idOf(10)}, 8);
  list.load(&options, 0);
  EXPECT_EQ((std::vector<std::string>{"First", "Fourth"}), names(list)) << "the flag at 1 keeps the list";
  // With the flag at 0 an unforced load reads the stored list, and the new order of the IDs
  // appears.
  options.integers[CMemoryOptions::key(kGenericFormatListReadOption)] = 0;
  list.load(&options, 0);
  EXPECT_EQ((std::vector<std::string>{"Fourth", "First"}), names(list));
  CGenericFormat* past = nullptr;
  EXPECT_EQ(0, list.get(2, &past));
  // Even a forced load without options leaves the two definitions in place and does not empty the
  // list.
  list.load(nullptr, 1);
  EXPECT_EQ(2u, list.size()) << "nothing without options";
}

TEST_F(GenericFormatTest, DeletingLeavesASingleZeroByte) {
  store(idOf(20), definition("Gone"));
  CInterfacePtr<CGenericFormat> format = loaded(idOf(20));
  ASSERT_EQ(1, format->deleteFormat());
  EXPECT_EQ(std::string(1, '\0'), options.binaries[CMemoryOptions::key(idOf(20))]);
  // The zero byte left behind is not a definition, so loading the ID again has to fail.
  loaded(idOf(20), 0);
}

}  // namespace
