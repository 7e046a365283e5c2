// Feeds arbitrary bytes to the vault server: as a client's request pack
// (handleMessage and the open-data-stream path), as the stored information
// file of a version, and as a folder's catalog list. The first byte chooses
// the use (its remainder by 3) and the version limit stored in the options
// (the rest of it: limit on or off, the oldest kept or not, and a kept
// number from -2 on); the rest is the bytes. Each input runs against a
// fresh vault folder holding one asset with two versions and one exclusive
// folder. Besides running clean, it checks what the server promises: a
// request answers one readable pack or writes nothing, an information file
// or catalog list that does not read is an empty record or a failed
// request, never a changed file, and whatever the limit and the requests
// before, the asset folder holds the version that a successful check-in
// has just answered.
//
// Memory and file streams are the built OrvanComponents
// (VAULT_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "IDataStream.h"
#include "MemoryOptions.h"
#include "TestPaths.h"
#include "VaultProtocol.h"
#include "VaultServer.h"
#include "VaultSettings.h"
#include "VaultUtils.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(VAULT_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

CInterfacePtr<IDataStream> streamOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  if (!bytes.empty()) fuzzCheck(stream->write(bytes.data(), bytes.size()) == kcomSuccess);
  return stream;
}

std::string bytesOfPack(unsigned char** pack) {
  u32 size = 0;
  upkGetSize(pack, &size);
  fuzzCheck(upkSwap(pack, 0) == 1);
  std::string bytes(reinterpret_cast<const char*>(*pack), size + 4);
  fuzzCheck(upkSwap(pack, 1) == 1);
  return bytes;
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One input's vault: the folder, its options and its server.
struct Vault {
  // `limit` chooses the version limit: bit 0 turns it on, bit 1 keeps the
  // oldest version, the bits above less 2 are the number kept.
  Vault(const std::filesystem::path& root, unsigned limit) : folder(root / "vault") {
    std::filesystem::create_directories(folder / "a.tif");
    std::filesystem::create_directories(folder / "Ex");
    options.set(OID_VaultFolder, folder.string());
    options.set(OID_VaultActivateServer, 1);
    options.set(OID_VaultLimitVersions, int(limit & 1));
    options.set(OID_VaultKeepOldestVersion, int((limit >> 1) & 1));
    options.set(OID_VaultNumVersions, int(limit >> 2) - 2);
    server.initialize(&options);
  }

  // Sends a request; its answer must be one readable pack, or nothing. A
  // read answer goes to `answered` before it is disposed of.
  bool send(const std::string& bytes, const std::function<void(unsigned char**)>& answered = {}) {
    CInterfacePtr<IDataStream> in = streamOf(bytes);
    CInterfacePtr<IDataStream> out = streamOf("");
    const bool ok = server.handleMessage(in, out) == 1;
    u64 size = 0;
    fuzzCheck(out->getSize(&size) == kcomSuccess);
    if (!ok) {
      fuzzCheck(size == 0);
    } else {
      unsigned char** answer = nullptr;
      fuzzCheck(vuStreamToNewPack(out, &answer) == 1);
      if (answered) answered(answer);
      upkDispose(answer);
    }
    uerResetError();
    return ok;
  }
  bool send(int32 id, const std::function<void(unsigned char**)>& fill = {},
            const std::function<void(unsigned char**)>& answered = {}) {
    unsigned char** request = nullptr;
    fuzzCheck(upkNewRec(&request) == 1);
    upkRecPutLong(request, kvkRequestID, id);
    upkRecPutLong(request, kvkServerVersion, kVaultProtocolVersion);
    upkRecPutCXString(request, kvkName, CXString("a.tif"));
    if (fill) fill(request);
    const std::string bytes = bytesOfPack(request);
    upkDispose(request);
    return send(bytes, answered);
  }
  void openStream(const std::string& bytes) {
    CInterfacePtr<IDataStream> in = streamOf(bytes);
    IDataStream* opened = nullptr;
    if (server.handleOpenDataStream(_GUID(), nullptr, in, bytes.size() % 2, &opened)) {
      fuzzCheck(opened != nullptr);
      u64 size = 0;
      opened->getSize(&size);
      opened->Release();
    }
    uerResetError();
  }
  // A check-in of "a.tif"; when it succeeds, the version it answered must
  // be in the asset's folder, whatever the version limit removed.
  bool checkIn() {
    int32 made = 0;
    const bool ok = send(
        kVaultCreateNewAssetVersion,
        [](unsigned char** r) {
          upkRecPutCXString(r, kvkCheckInUser, CXString("u"));
          upkRecPutLong(r, kvkCheckInDate, 1);
          upkRecPutCXString(r, kvkComment, CXString("c"));
        },
        [&](unsigned char** answer) { fuzzCheck(upkRecGetLong(answer, kvkVersion, &made) == 1); });
    if (ok) {
      char name[32];
      std::snprintf(name, sizeof name, "%.8ld.info", long(made));
      fuzzCheck(made > 0 && std::filesystem::exists(folder / "a.tif" / name));
    }
    return ok;
  }

  std::filesystem::path folder;
  vault_test::MemoryOptions options;
  CVaultServer server;
};

void asRequest(Vault& vault, const std::string& bytes) {
  fuzzCheck(vault.checkIn());
  fuzzCheck(vault.checkIn());
  vault.send(bytes);
  vault.openStream(bytes);
  // The request may have removed the asset; a check-in that still succeeds
  // keeps its version.
  vault.checkIn();
}

void asInformationFile(Vault& vault, const std::string& bytes) {
  fuzzCheck(vault.checkIn());
  fuzzCheck(vault.checkIn());
  writeFile(vault.folder / "a.tif" / "00000001.info", bytes);
  vault.send(kVaultGetAssetInfo, [](unsigned char** r) { upkRecPutLong(r, kvkVersion, 1); });
  vault.send(kVaultGetAssetHistory);
  vault.send(kVaultSetAssetInfo, [](unsigned char** r) {
    upkRecPutLong(r, kvkVersion, 2);
    upkRecPutCXString(r, kvkExtension, CXString("tif"));
  });
  vault.send(kVaultRollback, [](unsigned char** r) {
    upkRecPutLong(r, kvkVersion, 1);
    upkRecPutLong(r, kvkCheckInDate, 5);
  });
  vault.send(kVaultRenameAsset, [](unsigned char** r) { upkRecPutCXString(r, kvkNewName, CXString("b.jpg")); });
}

void asCatalogList(Vault& vault, const std::string& bytes) {
  const std::filesystem::path list = vault.folder / "Ex" / "VaultFolderInfo.xml";
  writeFile(list, bytes);
  const auto exclusive = [](unsigned char** r) { upkRecPutCXString(r, kvkExclusiveFolder, CXString("Ex")); };
  vault.send(kVaultGetFolderInfo, exclusive);
  vault.send(kVaultGetExclusiveCatalogInfo, exclusive);
  vault.send(kVaultIsValidForExclusiveCatalog, [&](unsigned char** r) {
    exclusive(r);
    upkRecPutCXString(r, kvkCatalogName, CXString("A"));
  });
  vault.send(kVaultGetFolderList);
  vault.send(kVaultGetAssetList, [](unsigned char** r) {
    upkRecPutCXString(r, kvkServer, CXString("s"));
    upkRecPutCXString(r, kvkCatalogName, CXString("A"));
    upkRecPutCXString(r, kvkUser, CXString("u"));
  });
  const bool readable = vault.send(kVaultGetFolderInfo, exclusive);
  const bool stored = vault.send(kVaultSetExclusiveCatalogInfo, [&](unsigned char** r) {
    exclusive(r);
    upkRecPutCXString(r, kvkCatalogName, CXString("A"));
    upkRecPutCXString(r, kvkCatalogAddress, CXString("10.0.0.1"));
    upkRecPutCXString(r, kvkCatalogAlternateAddress, CXString(""));
  });
  if (!readable) fuzzCheck(!stored && readFile(list) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  static const std::filesystem::path parent = newFuzzFolder(fuzzTempFolder(), "vault-fuzz");
  (void)started;
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::filesystem::path root = parent / "input";
  {
    Vault vault(root, data[0] / 3u);
    switch (data[0] % 3) {
      case 0: asRequest(vault, bytes); break;
      case 1: asInformationFile(vault, bytes); break;
      default: asCatalogList(vault, bytes); break;
    }
  }
  std::filesystem::remove_all(root);
  return 0;
}
