// The host an OPI plug-in test initialises the plug-in with, in place of
// the asset-store manager and filter manager of the application: as
// IAssetStoreMgr it opens the files of the test's folder as POSIX file
// store accesses and makes temporary assets over the data it is given; as
// IFilterMgr it keeps the bytes of every asset handed to
// readAssetInformation and writes them, as text, into the information's
// IPTC category field, as the IPTC filter behind the manager fills the
// record. The options are integers and texts in memory.
//
// All live on the test's stack: references are counted, never deleted.

#ifndef OPI_CONVERTER_TESTS_OPI_TEST_HOST_H
#define OPI_CONVERTER_TESTS_OPI_TEST_HOST_H

#include <map>
#include <string>
#include <vector>

#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FilterMgrStub.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "TestStreamAsset.h"
#include "UnixFileAssetAccess.h"
#include "intf_IOptions.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

class COpiTestOptions final : public IOptions {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getOptionIntegerValue(_GUID option, int* value) override {
    const auto found = integers.find(key(option));
    if (found == integers.end()) return kcomFailure;
    *value = found->second;
    return kcomSuccess;
  }
  tResultCode getOptionStringValue(_GUID option, unsigned short** value) override {
    const auto found = texts.find(key(option));
    if (found == texts.end()) return kcomFailure;
    return CXString(found->second.c_str()).getNewUString(value) ? kcomSuccess : kcomFailure;
  }
  tResultCode getOptionBinaryValueSize(_GUID, unsigned int*) override { return kcomNotImplemented; }
  tResultCode getOptionBinaryValue(_GUID, void*, unsigned int, unsigned int*) override { return kcomNotImplemented; }
  tResultCode setOptionIntegerValue(_GUID option, int value) override {
    integers[key(option)] = value;
    return kcomSuccess;
  }
  tResultCode setOptionStringValue(_GUID option, unsigned short* value) override {
    texts[key(option)] = CXString(value).getUTF8String();
    return kcomSuccess;
  }
  tResultCode setOptionBinaryValue(_GUID, void*, unsigned int) override { return kcomNotImplemented; }
  tResultCode optionHasValue(_GUID option, int* has) override {
    *has = integers.count(key(option)) || texts.count(key(option)) || unreadable.count(key(option));
    return kcomSuccess;
  }

  // The option of GUID {828BF8nn-AA29-11D2-8E57-008048FDADA5}, as the OPI
  // settings are numbered.
  static _GUID setting(unsigned char last) {
    return {0x828BF800u + last, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
  }
  static std::string key(const _GUID& id) { return std::string(reinterpret_cast<const char*>(&id), sizeof id); }

  std::map<std::string, int> integers;
  std::map<std::string, std::string> texts;
  // Options that have a value which cannot be read.
  std::map<std::string, int> unreadable;
};

class COpiTestHost final : public CAssetStoreMgrStub, public CFilterMgrStub {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetStoreMgr) *out = static_cast<IAssetStoreMgr*>(this);
    if (iid == IID_IFilterMgr && offersFilterMgr) *out = static_cast<IFilterMgr*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }
  unsigned held() const { return m_references - 1; }

  tResultCode createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** access) override {
    nativePaths.push_back(path->getUTF8String());
    return createAssetAccessFromPathname(nullptr, nativePaths.back().c_str(), nullptr, access);
  }
  tResultCode createTempAssetAccessFromData(unsigned short**, IDataStream* data, IDataStream* resource,
                                            unsigned short**, unsigned short**, unsigned short**, unsigned int*,
                                            unsigned int*, IAssetAccess** access) override {
    *access = CTestStreamAsset::create(data, resource);
    return kcomSuccess;
  }

  tResultCode readAssetInformation(IAssetAccess* asset, IAssetInformation* info) override {
    CInterfacePtr<IDataStream> stream;
    u64 size = 0;
    if (asset->getDataStream(0, &stream) != kcomSuccess || stream->getSize(&size) != kcomSuccess) return kcomFailure;
    std::string bytes(size, '\0');
    if (stream->setPos(0) != kcomSuccess || stream->read(bytes.data(), size) != kcomSuccess) return kcomFailure;
    filtered.push_back(bytes);
    unsigned short* text = nullptr;
    CXString(bytes.substr(4).c_str()).getNewUString(&text);
    info->setFieldStringValue(g_fidIPTCCategory, text);
    uStringDispose(text);
    return kcomSuccess;
  }

  bool offersFilterMgr = true;
  std::vector<std::string> nativePaths;
  // The data of every asset the filter manager was asked to read.
  std::vector<std::string> filtered;

 private:
  u32 m_references = 1;
};

#endif  // OPI_CONVERTER_TESTS_OPI_TEST_HOST_H
