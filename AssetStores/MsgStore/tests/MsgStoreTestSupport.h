// What the message store's tests share: the plug-in created through the
// component registry from the built module, message files that the test
// writer lays into the test folder and the built POSIX file store
// delivers, attachments of every name form, and a recording information
// object that also adds categories.

#ifndef MSG_STORE_TEST_SUPPORT_H
#define MSG_STORE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CategoryRecording.h"
#include "ComponentTestSupport.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IDataStream.h"
#include "InstalledLocales.h"
#include "MessageBuilder.h"
#include "MsgStore.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace msg_store_test {

typedef CInterfacePtr<IAssetAccess> tAccessRef;

// String 103 of the module's resources.
constexpr char kLabel[] = "Outlook Messages";

inline std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

inline std::string nameOf(IAssetAccess* access) {
  unsigned short* units = nullptr;
  if (!access || access->getNameInContainer(&units) != kcomSuccess) return "<none>";
  return takeText(units);
}

// The whole data stream of `access`.
inline std::string dataOf(IAssetAccess* access) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (access->getDataStream(0, &stream) != kcomSuccess || stream->getSize(&size) != kcomSuccess) return "<none>";
  std::string bytes(size, '\0');
  if (size && (stream->setPos(0) != kcomSuccess || stream->read(bytes.data(), size) != kcomSuccess)) {
    return "<unreadable>";
  }
  return bytes;
}

// One attachment's streams; an empty member is a missing stream.
struct tAttachment {
  std::string data;
  std::u16string longName;      // UTF-16 long file name
  std::string shortBytes;       // 8-bit file name
  std::u16string shortName;     // UTF-16 file name
  std::string longBytes;        // 8-bit long file name
  bool hasData = true;
};

inline tAttachment named(const std::u16string& name, const std::string& data) {
  tAttachment attachment;
  attachment.longName = name;
  attachment.data = data;
  return attachment;
}

inline CompoundNode attachmentNode(u32 index, const tAttachment& attachment) {
  char name[48];
  std::snprintf(name, sizeof name, "__attach_version1.0_#%08X", unsigned(index));
  std::vector<CompoundNode> streams;
  if (attachment.hasData) streams.push_back(compoundStream(u"__substg1.0_37010102", attachment.data));
  if (!attachment.longName.empty()) streams.push_back(unicodeProperty(0x3707, attachment.longName));
  if (!attachment.shortBytes.empty()) streams.push_back(bytesProperty(0x3704, attachment.shortBytes));
  if (!attachment.shortName.empty()) streams.push_back(unicodeProperty(0x3704, attachment.shortName));
  if (!attachment.longBytes.empty()) streams.push_back(bytesProperty(0x3707, attachment.longBytes));
  const std::string text(name);
  return compoundStorage(std::u16string(text.begin(), text.end()), std::move(streams));
}

// A message file of class `messageClass` holding the attachments.
inline std::string messageOf(const std::vector<tAttachment>& attachments,
                             const std::u16string& messageClass = u"IPM.Note") {
  std::vector<CompoundNode> children = {unicodeProperty(0x0037, u"Subject")};
  for (u32 index = 0; index < attachments.size(); ++index) children.push_back(attachmentNode(index, attachments[index]));
  return messageFile(messageClass, std::move(children));
}

class MsgStoreFixture : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    uerResetError();
    ASSERT_TRUE(folder.ok());
    for (const char* path : {MSG_STORE_MODULE, POSIX_FILE_STORE_MODULE}) {
      const osFileSpec module(path);
      ASSERT_EQ(1, comregRegisterModule(&module));
    }
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_MsgStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&store)));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&files)));
    ASSERT_EQ(kcomSuccess, store->QueryInterface(IID_IAssetStoreInAsset, reinterpret_cast<void**>(&inAsset)));
  }
  void TearDown() override {
    inAsset = nullptr;
    store = nullptr;
    files = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  // The POSIX file access of the file at `path`.
  tAccessRef accessOf(std::string path) {
    tAccessRef access;
    EXPECT_EQ(kcomSuccess, files->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
    CInterfacePtr<IUnixFileAssetAccess2> unix;
    EXPECT_EQ(kcomSuccess, access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&unix)));
    EXPECT_EQ(kcomSuccess, unix->setPathname(path.data()));
    return access;
  }
  // The same of a new file `name` (in `subfolder`, made when missing)
  // holding `bytes`.
  tAccessRef file(const std::string& name, const std::string& bytes, const std::string& subfolder = "") {
    if (!subfolder.empty()) folder.makeFolder(subfolder);
    return accessOf(folder.writeFile(subfolder.empty() ? name : subfolder + "/" + name, bytes));
  }

  // Every attachment of `message`, through the store's parser.
  std::vector<tAccessRef> attachmentsOf(IAssetAccess* message) {
    std::vector<tAccessRef> found;
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomSuccess, inAsset->openAssetParser(message, &parser));
    if (!parser) return found;
    tAccessRef asset;
    _GUID relation;
    while (parser->getNextRelatedAsset(&asset, &relation) == kcomSuccess) {
      found.push_back(asset);
      asset = nullptr;
    }
    return found;
  }

  TestFolder folder;
  CInterfacePtr<IAssetStore> store, files;
  CInterfacePtr<IAssetStoreInAsset> inAsset;
};

}  // namespace msg_store_test

#endif  // MSG_STORE_TEST_SUPPORT_H
