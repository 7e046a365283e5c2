// What the ZIP store's unit tests share: archives made in a test folder by
// Info-ZIP zip and Python's zipfile, hosts that are real files through the
// built POSIX file store, a recording IZipStore standing in for the store
// component (encoding, ignore-encrypted flag, the key of one password), the
// archive object and its entries, and the temporary files this process
// holds open.

#ifndef ZIP_STORE_TESTS_ZIP_STORE_TEST_SUPPORT_H
#define ZIP_STORE_TESTS_ZIP_STORE_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "ByteTestSupport.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "IArchive.h"
#include "IAssetStore.h"
#include "IZipAssetAccess.h"
#include "IZipStore.h"
#include "InstalledLocales.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "ZipArchive.h"
#include "ZipTestSupport.h"
#include "comRegistry.h"
#include "uStringUtils.h"
#include "uerErrors.h"

typedef CInterfacePtr<IAssetAccess> tAccessRef;

inline std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

// The store's services as a test sets them; it counts the keys asked for.
class RecordingZipStore : public IZipStore {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (!(iid == IID_IUnknown || iid == IID_IZipStore)) return kcomNoInterface;
    *out = static_cast<IZipStore*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++references; }
  u32 Release() override { return --references; }

  // The candidate key of `password`, checked against the entry's header;
  // no key when it does not fit or no password is set.
  tResultCode getDecryptionKey(const tZipEntry& entry, const CXString&, const CXString& entryName, int byIndex,
                               tDecryptionKey* key) override {
    ++keysAsked;
    lastByIndex = byIndex;
    lastEntryName = entryName.getUTF8String();
    *key = {0, 0, 0};
    if (!password.empty() && !checkDecryptionKey(keyFromPassword(password), entry, key)) *key = {0, 0, 0};
    return keyFails ? kcomFailure : kcomSuccess;
  }
  tResultCode getAssetStoreMgr(IAssetStoreMgr** manager) override {
    *manager = nullptr;
    return kcomNotImplemented;
  }
  tResultCode getEncoding(tMultiByteEncoding* out) override {
    *out = encoding;
    return kcomSuccess;
  }
  tResultCode getIgnoreCrypted(int* out) override {
    *out = ignoreCrypted;
    return kcomSuccess;
  }

  tMultiByteEncoding encoding = 10437;
  int ignoreCrypted = 0;
  std::string password;
  bool keyFails = false;
  int keysAsked = 0;
  int lastByIndex = -1;
  std::string lastEntryName;
  u32 references = 1;
};

// The temporary files (of the base library's temporary references) that
// this process holds open: a count of its own, which parallel tests do not
// change.
inline std::set<std::string> openTemporaryFiles() {
  std::set<std::string> found;
  std::error_code ignored;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ignored)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), ignored).string();
    if (target.rfind("/tmp/Orvan", 0) == 0) found.insert(target);
  }
  return found;
}

class ZipStoreTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    ASSERT_TRUE(folder.ok());
    const osFileSpec module(POSIX_FILE_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&files)));
  }
  void TearDown() override {
    xStringExit();
    InstalledLocales::TearDown();
  }

  // The POSIX file access of the file `name` of the test folder.
  tAccessRef host(const std::string& name) {
    tAccessRef access;
    EXPECT_EQ(kcomSuccess, files->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
    CInterfacePtr<IUnixFileAssetAccess2> unix;
    EXPECT_EQ(kcomSuccess, access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&unix)));
    std::string path = folder.path(name);
    EXPECT_EQ(kcomSuccess, unix->setPathname(path.data()));
    return access;
  }
  // Writes the archive with a Python zipfile script over `z` (opened for
  // writing on `name`).
  bool python(const std::string& name, const std::string& body) {
    return pythonIn(folder, "z = zipfile.ZipFile('" + name + "', 'w')\n" + body + "z.close()\n");
  }

  // "both.zip": plain.txt, then secret.txt encrypted with the password
  // "secret" and holding `secretText`, then later.txt, as zip adds them.
  bool plainSecretLater(const std::string& secretText) {
    folder.writeFile("plain.txt", "plain");
    folder.writeFile("secret.txt", secretText);
    folder.writeFile("later.txt", "later");
    return runIn(folder,
                 "zip -q both.zip plain.txt && zip -q -P secret both.zip secret.txt && zip -q both.zip later.txt");
  }

  // The archive object over the file `name`, with the store's options.
  tAccessRef archive(const std::string& name) {
    tAccessRef made;
    EXPECT_EQ(kcomSuccess, createArchiveAccess(&store, host(name), &made)) << name;
    return made;
  }
  static CInterfacePtr<IArchive> archiveOf(IAssetAccess* archive) {
    CInterfacePtr<IArchive> part;
    if (archive) {
      EXPECT_EQ(kcomSuccess, archive->QueryInterface(IID_IArchive, reinterpret_cast<void**>(&part)));
    }
    return part;
  }
  // The entry `name` of the archive file `file`, decrypted.
  tAccessRef entry(const std::string& file, const std::string& name) {
    tAccessRef access;
    const CInterfacePtr<IArchive> opened = archiveOf(archive(file));
    if (opened) {
      EXPECT_EQ(kcomSuccess, opened->getAccessByName(1, CXString(name.c_str()), &access)) << name;
    }
    return access;
  }
  template <class Interface>
  static CInterfacePtr<Interface> part(IUnknown* object, const _GUID& iid) {
    CInterfacePtr<Interface> answer;
    EXPECT_EQ(kcomSuccess, object->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
    return answer;
  }
  static std::string data(IAssetAccess* access) {
    CInterfacePtr<IDataStream> stream;
    if (access->getDataStream(0, &stream) != kcomSuccess || !stream) return "<no data>";
    return streamBytes(stream);
  }
  // The error number the last failure recorded (0 without one), reset.
  static unsigned lastError() {
    unsigned number = 0;
    uerGetError(&number);
    uerResetError();
    return number;
  }

  TestFolder folder;
  RecordingZipStore store;
  CInterfacePtr<IAssetStore> files;
};

#endif  // ZIP_STORE_TESTS_ZIP_STORE_TEST_SUPPORT_H
