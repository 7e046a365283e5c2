// What the URL store's tests share: a scripted remote server behind FTP and
// HTTP connector doubles (the protocol connectors are the only parts not
// built here), which refuse what a test asks them to with the errors the
// connectors record, the store component made from the units and
// initialised with a manager double, options and a connector over those
// doubles, and small doubles of the collections and information the
// manager would hand in.

#ifndef URL_STORE_TESTS_URL_STORE_TEST_SUPPORT_H
#define URL_STORE_TESTS_URL_STORE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AssetStoreMgrStub.h"
#include "ByteTestSupport.h"
#include "CFTPConnector.h"
#include "CFTPSession.h"
#include "CHTTPConnector.h"
#include "CHTTPSession.h"
#include "CInterfacePtr.h"
#include "CURLConnector.h"
#include "InstalledLocales.h"
#include "OptionsDouble.h"
#include "RecordingZipInformation.h"
#include "TestErrors.h"
#include "TestUnknown.h"
#include "URLAssetAccess.h"
#include "URLAssetRef.h"
#include "UrlStore.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "upkPack.h"

typedef CInterfacePtr<IAssetAccess> tAccessRef;

inline std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

// The files and folders of the scripted server by path ("/a/b.jpg", folders
// ending in "/"), and every request it received, in order.
struct RemoteServer {
  struct Entry {
    std::string data;
    bool folder = false;
    bool link = false;
  };
  std::map<std::string, Entry> entries;
  std::vector<std::string> requests;
  bool webDAV = true;
  bool lockWorks = true;
  // The paths that hold a lock.
  std::set<std::string> locked;
  // The status line an UNLOCK is refused with; empty: it works.
  std::string unlockRefusal;
  // Uploads of data (not of empty files) to this path fail.
  std::string refuseUpload;
  // Deleting this path is refused; the file stays.
  std::string refuseDelete;
  // Opening this path fails.
  std::string refuseOpen;

  void file(const std::string& path, const std::string& data = "") { entries[path] = Entry{data, false, false}; }
  void folder(const std::string& path) { entries[path] = Entry{"", true, false}; }
  void link(const std::string& path) { entries[path] = Entry{"", false, true}; }
  int count(const std::string& request) const {
    int n = 0;
    for (const std::string& seen : requests) n += seen == request ? 1 : 0;
    return n;
  }

  static std::string pathOf(const CURL& url) {
    std::string path = url.getPath().getUTF8String();
    if (url.getFileType() == kFileTypeFolder && (path.empty() || path.back() != '/')) path += "/";
    return path;
  }
  // The entry of `info`'s URL, a folder also without its final "/"; its
  // file type is set as the server tells.
  const Entry* find(CFileInfo* info) {
    std::string path = pathOf(*info->getURL());
    auto found = entries.find(path);
    if (found == entries.end() && path.back() != '/') found = entries.find(path + "/");
    if (found == entries.end()) return nullptr;
    const Entry& entry = found->second;
    info->getURL()->setFileType(entry.folder ? kFileTypeFolder : entry.link ? kFileTypeLink : kFileTypeFile);
    info->setSize(entry.data.size());
    info->setModificationDate(1700000000);
    return &entry;
  }
  // A WebDAV server answers both with a PROPFIND, which gives versioning.
  int exists(PtrReference<CFileInfo>& info, bool http) {
    requests.push_back("exists " + pathOf(*info->getURL()));
    if (!find(info)) return 0;
    if (http && webDAV) info->setVersioning(1);
    return 1;
  }
  int open(PtrReference<CFileInfo>& info, bool http) {
    requests.push_back("open " + pathOf(*info->getURL()));
    if (pathOf(*info->getURL()) == refuseOpen) return 0;
    const Entry* entry = find(info);
    if (!entry) return 0;
    if (http && webDAV) info->setVersioning(1);
    if (!entry->folder) return 1;
    const std::string folder = pathOf(*info->getURL());
    for (const auto& [path, child] : entries) {
      if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) continue;
      std::string name = path.substr(folder.size());
      if (name.back() == '/') name.pop_back();
      if (name.find('/') != std::string::npos) continue;
      PtrReference<CURL> url;
      info->getURL()->dup(url);
      url->append(CXString(name.c_str()),
                  child.folder ? kFileTypeFolder
                  : child.link ? kFileTypeLink
                               : kFileTypeFile,
                  1);
      PtrReference<CFileInfo> listed(new CFileInfo(url));
      info->addRelatedAsset(listed);
    }
    return 1;
  }
  int download(PtrReference<CFileInfo>& info, IDataStream* into) {
    requests.push_back("get " + pathOf(*info->getURL()));
    const Entry* entry = find(info);
    return entry && into->write(entry->data.data(), entry->data.size()) == kcomSuccess ? 1 : 0;
  }
  // Refusals record the error the protocol's connector would, with the
  // server's answer.
  int upload(IDataStream* from, PtrReference<CFileInfo>& info, const std::string& how, bool http) {
    const std::string path = pathOf(*info->getURL());
    requests.push_back("put" + how + " " + path);
    std::string data;
    const bool read = readWhole(from, &data);
    if (!read || (path == refuseUpload && !data.empty())) {
      return refused(http ? kHTTPErrUpload : kFTPErrUpload,
                     http ? "HTTP/1.1 507 Insufficient Storage" : "552 Exceeded storage allocation");
    }
    file(path, data);
    return 1;
  }
  int remove(PtrReference<CURL>& url, bool http) {
    const std::string path = pathOf(*url);
    requests.push_back("delete " + path);
    const unsigned error = http ? kHTTPErrDelete : kFTPErrDelete;
    if (path == refuseDelete) return refused(error, http ? "HTTP/1.1 423 Locked" : "550 Permission denied");
    if (!entries.erase(path)) return refused(error, http ? "HTTP/1.1 404 Not Found" : "550 No such file");
    return 1;
  }
  int lock(PtrReference<CFileInfo>& info) {
    requests.push_back("lock " + pathOf(*info->getURL()));
    if (!lockWorks) return 0;
    locked.insert(pathOf(*info->getURL()));
    return 1;
  }
  int unlock(PtrReference<CFileInfo>& info) {
    requests.push_back("unlock " + pathOf(*info->getURL()));
    if (!unlockRefusal.empty()) return refused(kHTTPErrLock, unlockRefusal.c_str());
    locked.erase(pathOf(*info->getURL()));
    return 1;
  }

 private:
  static int refused(unsigned error, const char* answer) {
    CXString text(answer);
    return uerNoErrorParam(int(error), &text);
  }
  // The stream's bytes block by block, as a connector sends them; false
  // when a read fails.
  static bool readWhole(IDataStream* stream, std::string* bytes) {
    u64 size = 0;
    if (stream->getSize(&size) != kcomSuccess || stream->setPos(0) != kcomSuccess) return false;
    bytes->assign(size_t(size), '\0');
    for (u64 at = 0; at < size;) {
      const u64 block = std::min<u64>(16384, size - at);
      if (stream->read(bytes->data() + at, block) != kcomSuccess) return false;
      at += block;
    }
    return true;
  }
};

class HTTPConnectorDouble final : public CHTTPConnector {
 public:
  explicit HTTPConnectorDouble(RemoteServer* server) : m_server(server) {}
  int open(PtrReference<CFileInfo>& info) override { return m_server->open(info, true); }
  int existsURL(PtrReference<CFileInfo>& info) override { return m_server->exists(info, true); }
  int downloadFile(PtrReference<CFileInfo>& info, IDataStream* into) override { return m_server->download(info, into); }
  int uploadFile(IDataStream* from, PtrReference<CFileInfo>& info) override {
    return m_server->upload(from, info, "", true);
  }
  int deleteFile(PtrReference<CURL>& url) override { return m_server->remove(url, true); }
  int authenticateURLAssetRef(PtrReference<CFileInfo>& info, PtrReference<CAuthInfo>&) override {
    m_server->requests.push_back("login " + info->getURL()->getPassword().getUTF8String());
    return 1;
  }
  int lock(PtrReference<CFileInfo>& info) override { return m_server->lock(info); }
  int unlock(PtrReference<CFileInfo>& info) override { return m_server->unlock(info); }
  void exit() override {}

 private:
  RemoteServer* m_server;
};

class FTPConnectorDouble final : public CFTPConnector {
 public:
  explicit FTPConnectorDouble(RemoteServer* server) : m_server(server) {}
  int open(PtrReference<CFileInfo>& info) override { return m_server->open(info, false); }
  int existsURL(PtrReference<CFileInfo>& info) override { return m_server->exists(info, false); }
  int downloadFile(PtrReference<CFileInfo>& info, IDataStream* into) override { return m_server->download(info, into); }
  int uploadFile(IDataStream* from, PtrReference<CFileInfo>& info, int useTempName) override {
    return m_server->upload(from, info, useTempName ? "-renamed" : "", false);
  }
  int deleteFile(PtrReference<CURL>& url) override { return m_server->remove(url, false); }
  int authenticateURLAssetRef(PtrReference<CFileInfo>&, PtrReference<CAuthInfo>&) override { return 1; }
  int cacheAuthentication(const PtrReference<CAuthInfo>&) override { return 1; }
  int getFileType(PtrReference<CURL>& url, tFileType* type) override {
    *type = url->getFileType();
    return 1;
  }
  void exit() override {}

 private:
  RemoteServer* m_server;
};

// A manager that answers nothing but its identity.
class UrlManagerDouble final : public CTestCounted<CAssetStoreMgrStub> {
 public:
  UrlManagerDouble() : CTestCounted(IID_IAssetStoreMgr) {}

 private:
  void released(u32) override {}
};

// An editable list of accesses, as the manager hands to asset actions.
class AccessListDouble final : public IAssetAccessCollection2 {
 public:
  std::vector<tAccessRef> accesses;

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IAssetAccessCollection2 ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode getCount(int* count) override {
    *count = int(accesses.size());
    return kcomSuccess;
  }
  tResultCode get(int index, IAssetAccess** out) override {
    if (index < 0 || size_t(index) >= accesses.size()) return kcomFailure;
    *out = accesses[size_t(index)];
    (*out)->AddRef();
    return kcomSuccess;
  }
  tResultCode append(IAssetAccess* access) override {
    accesses.push_back(tAccessRef(access));
    return kcomSuccess;
  }
  tResultCode removeAt(int index) override {
    accesses.erase(accesses.begin() + index);
    return kcomSuccess;
  }
  tResultCode removeAll() override {
    accesses.clear();
    return kcomSuccess;
  }
};

// The cataloger's information with URL path categories (kept as
// "parent>path=name") and the options the store reads from it.
class UrlInformationDouble final : public RecordingZipInformation {
 public:
  COptionsDouble settings;
  std::vector<std::string> urlCategories;
  // Offers no options, so that no category is made.
  bool withoutFolderCategories = false;

  UrlInformationDouble() { settings.setInteger(kurlOptionFolderCategories, 0); }
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IOptions && !withoutFolderCategories) {
      *out = static_cast<IOptions*>(&settings);
      settings.AddRef();
      return kcomSuccess;
    }
    return RecordingZipInformation::QueryInterface(iid, out);
  }
  tResultCode findURLPathCategory(unsigned short* url, int* id) override {
    const std::string path = CXString(url).getUTF8String();
    for (size_t i = 0; i < m_paths.size(); ++i) {
      if (m_paths[i] == path) {
        *id = int(i + 1);
        return kcomSuccess;
      }
    }
    return kcomFailure;
  }
  tResultCode addURLPathCategory(unsigned short* url, unsigned short* name, int parent, int* id) override {
    m_paths.push_back(CXString(url).getUTF8String());
    urlCategories.push_back(std::to_string(parent) + ">" + m_paths.back() + "=" + CXString(name).getUTF8String());
    *id = int(m_paths.size());
    return kcomSuccess;
  }

 private:
  std::vector<std::string> m_paths;
};

// The saved bytes of a reference record holding `text` under the URL key
// and, unless negative, `encoding`.
inline std::string referenceRecord(const char* text, int encoding) {
  unsigned char** pack = nullptr;
  EXPECT_TRUE(upkNewRec(&pack));
  EXPECT_TRUE(upkRecPutCXString(pack, CURLAssetRef::kURLKey, CXString(text)));
  if (encoding >= 0) {
    EXPECT_TRUE(upkRecPutLong(pack, CURLAssetRef::kEncodingKey, encoding));
  }
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  EXPECT_TRUE(CBaseAssetRef::packToStream(pack, stream));
  upkDispose(pack);
  return streamBytes(stream);
}

// A reference that `store` loads from `bytes`.
inline CInterfacePtr<IAssetRef> loadedReference(IAssetStore* store, const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  CInterfacePtr<IAssetRef> ref;
  EXPECT_EQ(kcomSuccess, store->createAssetRefFromStream(stream, &ref));
  return ref;
}

// A new access of `store` (the component or its IAssetStore) for `url`,
// set as the manager sets it (the URL must exist on the server).
template <class Store>
tAccessRef accessOf(Store* store, const std::string& url) {
  tAccessRef made;
  EXPECT_EQ(kcomSuccess, store->createAssetAccess(IID_IURLAssetAccess, 0, &made));
  CInterfacePtr<IURLAssetAccess2> settable;
  EXPECT_EQ(kcomSuccess, made->QueryInterface(IID_IURLAssetAccess2, reinterpret_cast<void**>(&settable)));
  EXPECT_EQ(kcomSuccess, settable->setURL(CXString(url.c_str()))) << url;
  return made;
}

class UrlStoreTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    const PtrReference<CFTPConnector> ftp(new FTPConnectorDouble(&server));
    const PtrReference<CHTTPConnector> http(new HTTPConnectorDouble(&server));
    connector = new CURLConnector(ftp, http);
    store = static_cast<CUrlStore*>(CUrlStore::CreateObject());
    ASSERT_TRUE(store);
    ASSERT_EQ(kcomSuccess, store->initialize(&manager, &options, connector));
  }
  void TearDown() override {
    if (store) store->ExternalRelease();
    connector = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  // A new access of the store for `url` (which must exist on the server).
  tAccessRef access(const std::string& url) { return accessOf(store, url); }
  static std::string urlOf(IAssetAccess* access) {
    CInterfacePtr<IURLAssetAccess> url;
    CXString text;
    if (!access || access->QueryInterface(IID_IURLAssetAccess, reinterpret_cast<void**>(&url)) != kcomSuccess ||
        url->getURL(&text) != kcomSuccess) {
      return "<no url>";
    }
    return text.getUTF8String();
  }
  static std::string nameOf(IAssetAccess* access) {
    unsigned short* name = nullptr;
    if (access->getNameInContainer(&name) != kcomSuccess) return "<no name>";
    return takeText(name);
  }
  static std::string data(IAssetAccess* access) {
    CInterfacePtr<IDataStream> stream;
    if (!access || access->getDataStream(0, &stream) != kcomSuccess || !stream) return "<no data>";
    return streamBytes(stream);
  }

  RemoteServer server;
  PtrReference<CURLConnector> connector;
  UrlManagerDouble manager;
  COptionsDouble options;
  CUrlStore* store = nullptr;
};

#endif  // URL_STORE_TESTS_URL_STORE_TEST_SUPPORT_H
