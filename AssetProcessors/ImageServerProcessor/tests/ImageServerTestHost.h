// The host an ImageServer processor test initialises the plug-in with, in
// place of the application's asset-store manager and its remote modules:
//
// - as IAssetStoreMgr it makes temporary assets that carry a name, a
//   Macintosh type and an extension over an empty memory stream, copies a
//   source that is no file into a file of the test's folder, and rebuilds
//   an asset from a reference whose bytes are the file's path;
// - as IRemoteModule and IRemoteModule4 it offers the processor a list of
//   servers, each answering with a canned reply or through the server half
//   of another processor object, to which the request goes as it came; as
//   IRemoteModule3 it takes one address for this machine's.
//
// Everything lives on the test's stack: references are counted, never
// deleted, except for the temporary assets, which go with their last
// release.

#ifndef IMAGE_SERVER_PROCESSOR_TESTS_IMAGE_SERVER_TEST_HOST_H
#define IMAGE_SERVER_PROCESSOR_TESTS_IMAGE_SERVER_TEST_HOST_H

#include <atomic>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAsset.h"
#include "IDataStream.h"
#include "IRemoteHandler.h"
#include "IRemoteModule.h"
#include "IVaultStoreAssetAccess.h"
#include "TestFolder.h"
#include "UnixFileAssetAccess.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

inline std::string utf8Of(const unsigned short* units) { return units ? CXString(units).getUTF8String() : ""; }

inline std::string streamBytes(IDataStream* stream) {
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || stream->setPos(0) != kcomSuccess) return "<none>";
  std::string bytes(size, '\0');
  if (size && stream->read(bytes.data(), size) != kcomSuccess) return "<unreadable>";
  return bytes;
}

inline CInterfacePtr<IDataStream> memoryStreamOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  if (createMemoryStreamInstance(&stream) != kcomSuccess) return CInterfacePtr<IDataStream>();
  if (!bytes.empty()) stream->write(bytes.data(), bytes.size());
  stream->setPos(0);
  return stream;
}

// A temporary asset without a container: its name, extension and Macintosh
// type, and its data in memory.
class CNamedTempAsset final : public CAssetAccessStub {
 public:
  CNamedTempAsset(std::string name, std::string extension, std::string type, IDataStream* data)
      : m_name(std::move(name)), m_extension(std::move(extension)), m_type(std::move(type)), m_data(data) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (!(iid == IID_IUnknown || iid == IID_IAssetAccess)) return kcomNoInterface;
    *out = static_cast<IAssetAccess*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override {
    const u32 left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  // The POSIX store makes a file, not a folder, for a model with data.
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream** stream) override {
    m_data->AddRef();
    *stream = m_data;
    return m_data->setPos(0);
  }
  tResultCode getNameInContainer(unsigned short** name) override {
    return CXString(m_name.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  tResultCode getFileNameExtension(unsigned short** extension) override {
    return CXString(m_extension.c_str()).getNewUString(extension) ? kcomSuccess : kcomFailure;
  }
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override {
    if (type) CXString(m_type.c_str()).getNewUString(type);
    if (creator) *creator = nullptr;
    return kcomSuccess;
  }
  tResultCode deleteAsset() override { return kcomSuccess; }

 private:
  ~CNamedTempAsset() = default;

  std::string m_name;
  std::string m_extension;
  std::string m_type;
  CInterfacePtr<IDataStream> m_data;
  std::atomic<u32> m_references{1};
};

// An asset rebuilt from a reference that holds a file's path.
class CPathAsset final : public IAsset {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (!(iid == IID_IUnknown || iid == IID_IAsset)) return kcomNoInterface;
    *out = static_cast<IAsset*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override {
    const u32 left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  tResultCode saveToStream(IDataStream*) override { return kcomNotImplemented; }
  tResultCode loadFromStream(IDataStream* stream) override {
    m_path = streamBytes(stream);
    return kcomSuccess;
  }
  tResultCode isSameAsset(IAsset*, tAssetResolvingMode, int*) override { return kcomNotImplemented; }
  tResultCode getAccess(int, IAssetAccess** access) override {
    return createAssetAccessFromPathname(nullptr, m_path.c_str(), nullptr, access);
  }
  tResultCode setAccess(IAssetAccess*) override { return kcomNotImplemented; }
  tResultCode addAssetRef(IAssetRef*) override { return kcomNotImplemented; }
  tResultCode countAssetRefLevels(unsigned*) override { return kcomNotImplemented; }
  tResultCode countAssetRefs(unsigned, unsigned*) override { return kcomNotImplemented; }
  tResultCode getIndAssetRef(unsigned, unsigned, IAssetRef**) override { return kcomNotImplemented; }

 private:
  ~CPathAsset() = default;
  std::string m_path;
  std::atomic<u32> m_references{1};
};

// An asset of a vault on a server (the vault store is not part of this
// build): its server name and, when not empty, its alternate one.
class CVaultAsset final : public CAssetAccessStub, public IVault_StoreAssetAccess, public IVault_StoreAssetAcces2 {
 public:
  CVaultAsset(std::string server, std::string alternate)
      : m_server(std::move(server)), m_alternate(std::move(alternate)) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IVault_StoreAssetAccess) *out = static_cast<IVault_StoreAssetAccess*>(this);
    if (iid == IID_IVault_StoreAssetAcces2 && !m_alternate.empty()) *out = static_cast<IVault_StoreAssetAcces2*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 1; }
  tResultCode getServerName(unsigned short** name) override {
    return CXString(m_server.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  tResultCode getAlternateServerName(unsigned short** name) override {
    return CXString(m_alternate.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  tResultCode getUserName(unsigned short**) override { return kcomNotImplemented; }
  tResultCode getAssetName(unsigned short**) override { return kcomNotImplemented; }
  tResultCode getVersion(u32*) override { return kcomNotImplemented; }
  tResultCode setServerName(unsigned short*) override { return kcomNotImplemented; }
  tResultCode setUserName(unsigned short*) override { return kcomNotImplemented; }
  tResultCode setAssetName(unsigned short*) override { return kcomNotImplemented; }
  tResultCode setVersion(u32) override { return kcomNotImplemented; }
  tResultCode getMaxVersion(u32*) override { return kcomNotImplemented; }

 private:
  std::string m_server;
  std::string m_alternate;
};

class CImageServerTestHost final : public CAssetStoreMgrStub,
                                   public IRemoteModule,
                                   public IRemoteModule3,
                                   public IRemoteModule4 {
 public:
  // One server: its canned reply, or, when `handler` is set, the server
  // half that answers.
  struct tServer {
    std::string name;
    std::string reply;
    IRemoteHandler2* handler = nullptr;
  };

  explicit CImageServerTestHost(const TestFolder& folder) : m_folder(folder) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetStoreMgr) *out = static_cast<IAssetStoreMgr*>(this);
    if (iid == IID_IRemoteModule && offersRemoteModules) *out = static_cast<IRemoteModule*>(this);
    if (iid == IID_IRemoteModule4 && offersRemoteModules) *out = static_cast<IRemoteModule4*>(this);
    if (iid == IID_IRemoteModule3 && offersRemoteModules) *out = static_cast<IRemoteModule3*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }
  unsigned held() const { return m_references - 1; }

  tResultCode createAsset(IAsset** asset) override {
    *asset = new CPathAsset;
    return kcomSuccess;
  }
  tResultCode createTempAssetAccessCopy(IAssetAccess* source, const _GUID&, IAssetAccess** copy) override {
    CInterfacePtr<IDataStream> data;
    if (source->getDataStream(0, &data) != kcomSuccess) return kcomFailure;
    const std::string path = m_folder.writeFile("copy" + std::to_string(copies++), streamBytes(data));
    return createAssetAccessFromPathname(nullptr, path.c_str(), nullptr, copy);
  }
  tResultCode createTempAssetAccessFromData(unsigned short** name, IDataStream* data, IDataStream*,
                                            unsigned short** macType, unsigned short**, unsigned short** extension,
                                            unsigned int*, unsigned int*, IAssetAccess** access) override {
    CInterfacePtr<IDataStream> contents(data);
    if (!contents) contents = memoryStreamOf("");
    madeTypes.push_back(macType ? utf8Of(*macType) : "");
    madeNames.push_back(name ? utf8Of(*name) : "");
    *access = new CNamedTempAsset(madeNames.back(), extension ? utf8Of(*extension) : "", madeTypes.back(),
                                  contents);
    return kcomSuccess;
  }

  tResultCode selectRemoteModule(_GUID, unsigned short**, unsigned short**, unsigned short**) override {
    return kcomNotImplemented;
  }
  tResultCode sendMessage(unsigned short*, _GUID, IDataStream*, IDataStream**) override { return kcomNotImplemented; }
  tResultCode isRemoteModuleAccessible(unsigned short*, _GUID, int*) override { return kcomNotImplemented; }
  tResultCode getNextRemoteModule(_GUID, unsigned short* after, unsigned short** server) override {
    *server = nullptr;
    size_t next = 0;
    if (after && *after) {
      while (next < servers.size() && servers[next].name != utf8Of(after)) ++next;
      ++next;
    }
    if (next >= servers.size()) return kcomFailure;
    return CXString(servers[next].name.c_str()).getNewUString(server) ? kcomSuccess : kcomFailure;
  }
  tResultCode openDataStream(unsigned short* server, _GUID module, IDataStream* request, int write,
                             IDataStream** stream) override {
    *stream = nullptr;
    asked.push_back(utf8Of(server));
    for (const tServer& candidate : servers) {
      if (candidate.name != utf8Of(server)) continue;
      if (candidate.handler) return candidate.handler->handleOpenDataStream(module, server, request, write, stream);
      *stream = memoryStreamOf(candidate.reply).detach();
      return kcomSuccess;
    }
    return kcomFailure;
  }

  tResultCode isAddressLocal(unsigned short* address, int* local) override {
    *local = utf8Of(address) == localAddress;
    return kcomSuccess;
  }

  bool offersRemoteModules = true;
  // The address isAddressLocal takes for this machine.
  std::string localAddress = "10.0.0.1";
  std::vector<tServer> servers;
  // The servers asked, in order.
  std::vector<std::string> asked;
  // The names and Macintosh types of the temporary assets made.
  std::vector<std::string> madeNames;
  std::vector<std::string> madeTypes;
  unsigned copies = 0;

 private:
  const TestFolder& m_folder;
  u32 m_references = 1;
};

#endif  // IMAGE_SERVER_PROCESSOR_TESTS_IMAGE_SERVER_TEST_HOST_H
