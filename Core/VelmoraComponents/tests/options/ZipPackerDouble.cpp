// The backups' asset-store manager and ZIP packer (ZipPackerDouble.h).

#include "options/ZipPackerDouble.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "AssetAccessStub.h"
#include "AssetStoreMgrSource.h"
#include "CActionManager.h"
#include "COrvanCOM.h"
#include "CVelmoraSession.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "PackSDKSupport.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kNotFound = 2008;

// A native file or folder by path, deleted with its last reference.
class PathAsset : public CTestCounted<CAssetAccessStub>, public IUnixFileAssetAccess2 {
 public:
  // The reference that construction gives is handed on without an AddRef, so whoever receives a
  // new object owes it one Release.
  explicit PathAsset(const char* path) : CTestCounted(IID_IAssetAccess), m_path(path) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    // Only the second base needs an answer here; the cast yields that base's own pointer, which
    // differs from the one the counted base hands out.
    if (!(iid == IID_IUnixFileAssetAccess2)) return CTestCounted::QueryInterface(iid, out);
    AddRef();
    *out = static_cast<IUnixFileAssetAccess2*>(this);
    return kcomSuccess;
  }
  // Both bases declare AddRef and Release, so these overrides send them to one shared count,
  // whichever interface a caller holds.
  u32 AddRef() override { return CTestCounted::AddRef(); }
  u32 Release() override { return CTestCounted::Release(); }

  int hasDataStream() override { return 0; }
  tResultCode getNameInContainer(unsigned short** name) override {
    // For "/tmp/a/photo.jpg" the last slash is at 6 and the name starts at 7, "photo.jpg"; a path
    // without a slash is its own name.
    const size_t slash = m_path.find_last_of('/');
    return CXString(m_path.substr(slash == std::string::npos ? 0 : slash + 1).c_str()).getNewUString(name)
               ? kcomSuccess
               : kcomFailure;
  }
  tResultCode getPathname(char* buffer, unsigned size) override {
    // Equality fails too, because the terminator needs a byte: a buffer of 4096 takes a path of at
    // most 4095 characters.
    if (m_path.size() >= size) return kcomFailure;
    std::memcpy(buffer, m_path.c_str(), m_path.size() + 1);
    return kcomSuccess;
  }
  tResultCode setPathname(char*) override { return kcomNotImplemented; }

 private:
  void released(u32 count) override {
    // The object deletes itself, so it must be made with new.
    if (count == 0) delete this;
  }

  const std::string m_path;
};

// An empty string stands for every failure: a null asset, one without the file interface, or a
// path too long for the buffer.
std::string pathOf(IUnknown* asset) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  char path[4096] = "";
  if (!asset || comFailed(asset->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file))) ||
      comFailed(file->getPathname(path, sizeof path))) {
    return std::string();
  }
  return path;
}

std::string nameOf(IAssetAccess* asset) {
  unsigned short* name = nullptr;
  if (comFailed(asset->getNameInContainer(&name))) return std::string();
  const std::string text = CXString(name).getUTF8String();
  // The name was allocated for this caller, so it is freed once its UTF-8 copy exists.
  uStringDispose(name);
  return text;
}

// The quoted value of "ZipFile" in the parameter text.
std::string archiveName(IPackSDK* parameters) {
  CInterfacePtr<IPack> pack = packOf(parameters);
  CXString text;
  if (!pack || comFailed(pack->getString("Parm"_4cc, &text))) return std::string();
  const std::string value = text.getUTF8String();
  const std::string key = "ZipFile=\"";
  const size_t start = value.find(key);
  // In ZipFile="a.zip" the key is 9 characters from 0 and the closing quote is at 14, so the value
  // is the 5 characters from 9. A missing key or closing quote gives an empty name.
  const size_t end = start == std::string::npos ? start : value.find('"', start + key.size());
  return end == std::string::npos ? std::string() : value.substr(start + key.size(), end - start - key.size());
}

// Sets the status only if the pipe opened, which is why callers start it at -1. Only standard
// output is collected unless the command redirects its errors.
std::string commandOutput(const std::string& command, int* status) {
  std::string output;
  FILE* const pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t read = 0;
  while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
  *status = pclose(pipe);
  return output;
}

}  // namespace

tResultCode ZipPackerDouble::QueryInterface(const _GUID& iid, void** out) {
  if (!(iid == IID_IAssetPackaging)) return CStackCounted::QueryInterface(iid, out);
  AddRef();
  *out = static_cast<IAssetPackaging*>(this);
  return kcomSuccess;
}

tResultCode ZipPackerDouble::packageAssets(IAssetAccessCollection2* assets, IPackSDK* parameters,
                                           IAssetAccess* destination, int, IProgressSDK*, int*, IAssetAccess** result) {
  if (result) *result = nullptr;
  const std::string name = archiveName(parameters);
  const std::string folder = pathOf(destination);
  // Checked before libzip is called, so a refusal leaves the destination untouched.
  if (fails || name.empty() || folder.empty()) return kcomFailure;
  const std::string path = folder + "/" + name;
  int error = 0;
  // Without ZIP_TRUNCATE an existing archive is opened and added to.
  zip_t* const archive = zip_open(path.c_str(), ZIP_CREATE, &error);
  if (!archive) return kcomFailure;
  int count = 0;
  bool added = !comFailed(assets->getCount(&count));
  for (int i = 0; added && i < count; ++i) {
    CInterfacePtr<IAssetAccess> asset;
    added = !comFailed(assets->get(i, &asset));
    // The source reads its file when the archive is closed, so the assets' files must stay in
    // place until then. The -1 means up to the file's end.
    zip_source_t* const source = added ? zip_source_file(archive, pathOf(asset).c_str(), 0, -1) : nullptr;
    // The result is the entry's index, and 0 is a valid one. With the overwrite flag a later asset
    // of the same name replaces the earlier entry.
    added = source && zip_file_add(archive, nameOf(asset).c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0;
    // A successful add gives the source to the archive; after a failed one it still belongs here.
    if (source && !added) zip_source_free(source);
  }
  if (!added) {
    // Drops the pending changes and frees the handle, so an archive that was there before stays as
    // it was.
    zip_discard(archive);
    return kcomFailure;
  }
  if (zip_close(archive) != 0) {
    // A failed close leaves the handle open, so it still has to be discarded.
    zip_discard(archive);
    return kcomFailure;
  }
  archives.push_back(path);
  if (result) *result = new PathAsset(path.c_str());
  return kcomSuccess;
}

tResultCode BackupAssetStoreMgr::QueryInterface(const _GUID& iid, void** out) {
  // The filter manager is a member, so its pointer is good only while this manager lives.
  if (iid == IID_IFilterMgr) return m_filters.QueryInterface(iid, out);
  return CStackCounted::QueryInterface(iid, out);
}

tResultCode BackupAssetStoreMgr::createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** access) {
  // A null path and an empty one both end in a null access and failure.
  const char* const text = path ? path->getCharBuf() : nullptr;
  *access = text && *text ? new PathAsset(text) : nullptr;
  return *access ? kcomSuccess : kcomFailure;
}

tResultCode BackupAssetStoreMgr::getModule(const _GUID& id, IPlugInModule** module) {
  *module = nullptr;
  if (!(id == CLSID_ZipPacker) || !hasPacker) {
    uerNoError(kNotFound);
    return kcomFailure;
  }
  // The packer is a member too: the reference balances the caller's Release but does not prolong
  // the packer's life beyond the manager's.
  packer.AddRef();
  *module = &packer;
  return kcomSuccess;
}

ServedBackupAssetStoreMgr::ServedBackupAssetStoreMgr() {
  const osFileSpec module(ASSET_STORE_MGR_SERVER_MODULE);
  EXPECT_EQ(1, comregRegister(&module, &CLSID_AssetStoreMgrSource, nullptr, nullptr, 0, nullptr));
  // In place of the components module's manager, which the registry keeps
  // once it is registered.
  EXPECT_EQ(1, comregUnregister(&CLSID_CAssetStoreMgr));
  EXPECT_EQ(1, comregRegister(&module, &CLSID_CAssetStoreMgr, nullptr, nullptr, 0, nullptr));
  COrvanCOM* const framework = comGetFramework();
  EXPECT_TRUE(framework && framework->CoCreateInstance(CLSID_AssetStoreMgrSource, IID_IAssetStoreMgrSource,
                                                       reinterpret_cast<void**>(&m_source)) == kcomSuccess);
  if (m_source) m_source->serve(static_cast<IAssetStoreMgr*>(&manager));
  CInterfacePtr<CVelmoraSession> session;
  // Lets go of environments made earlier, after the manager is being served, so that the next ones
  // are made with it.
  if (CVelmoraSession::getLocalVelmoraSession(&session) && session) session->clearAllAppEnvs();
}

ServedBackupAssetStoreMgr::~ServedBackupAssetStoreMgr() {
  CInterfacePtr<CVelmoraSession> session;
  // The environments go first, while the manager member is still alive; only then is it withdrawn
  // from the source.
  if (CVelmoraSession::getLocalVelmoraSession(&session) && session) session->clearAllAppEnvs();
  if (!m_source) return;
  m_source->serve(nullptr);
  m_source->Release();
}

std::vector<std::string> zipEntries(const std::string& path) {
  int status = -1;
  // Errors are merged into the output so that a failed expectation shows what unzip reported.
  const std::string test = commandOutput("unzip -t '" + path + "' 2>&1", &status);
  EXPECT_EQ(0, status) << test;
  if (status != 0) return {};
  const std::string listing = commandOutput("unzip -Z1 '" + path + "'", &status);
  std::vector<std::string> names;
  size_t start = 0;
  // Each newline ends a name, so "a.jpg\nb.jpg\n" gives two names and no empty third.
  for (size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
    names.push_back(listing.substr(start, end - start));
  return names;
}

std::string zipEntryText(const std::string& path, const std::string& entry) {
  int status = -1;
  return commandOutput("unzip -p '" + path + "' '" + entry + "'", &status);
}
