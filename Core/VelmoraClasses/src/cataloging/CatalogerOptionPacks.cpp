// The option packs of the worker requests (CCatalogerChannel.h): one
// builder and one reader per request kind, each a list of the request's
// items in the protocol's order, and the enumeration callbacks that read
// the array and list items.
//
// The packs arrive from another process: every item is read through IPack,
// which checks it against the pack's bytes, and the callbacks read no more
// than the size of the item they are handed.

#include <cstring>

#include "CCatalogerChannel.h"
#include "CInterfacePtr.h"
#include "CStdArray.h"
#include "IPack.h"
#include "comsComponentsFactory.h"

namespace {

constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kGUIDType = "gUid"_4cc;

// Puts items into a new record pack, each only while every earlier put
// succeeded.
class tOptionPackWriter {
 public:
  tOptionPackWriter() : m_ok(!comFailed(createRecPackInstance(&m_pack))) {}

  tOptionPackWriter& text(u32 key, const CXString& value, bool when = true) {
    return put(when, [&] { return m_pack->putString(key, value); });
  }
  tOptionPackWriter& number(u32 key, int value, bool when = true) {
    return put(when, [&] { return m_pack->putLong(key, value); });
  }
  tOptionPackWriter& flag(u32 key, int value) {
    return put(true, [&] { return m_pack->putBool(key, value); });
  }
  tOptionPackWriter& guid(u32 key, const _GUID& value) {
    return put(true, [&] { return m_pack->putGUID(key, value); });
  }
  // Only a given pack.
  tOptionPackWriter& pack(u32 key, IPack* value) {
    return put(value != nullptr, [&] { return m_pack->putPack(key, value); });
  }
  // A 'Long' array of a CStdSet<int> or CStdVector<int>.
  template <class Numbers>
  tOptionPackWriter& numbers(u32 key, const Numbers& values, bool when = true) {
    return put(when, [&] {
      int none = 0;
      CStdArray<int> array;
      if (!values.toArray(&array)) return kcomFailure;
      return m_pack->putLongArray(key, array.count ? array.elements : &none, array.count);
    });
  }
  // 'Fiel': a list pack of one 'gUid' item per field; only for a given,
  // non-empty set.
  tOptionPackWriter& fields(u32 key, const CStdSet<_GUID>* values) {
    return put(values && !values->isEmpty(), [&] {
      CInterfacePtr<IPack> list;
      if (comFailed(createListPackInstance(&list))) return kcomFailure;
      _GUID field = {};
      CStdSet<_GUID>::CIterator position;
      if (!position.initialize(*values)) return kcomFailure;
      while (position.next(&field)) {
        if (comFailed(list->appendPtr(kGUIDType, reinterpret_cast<const unsigned char*>(&field), sizeof field)))
          return kcomFailure;
      }
      return m_pack->putPack(key, list);
    });
  }

  // Hands the pack out with one reference, or returns 0 and *out null.
  int handOut(IPack** out) {
    *out = m_ok ? m_pack.detach() : nullptr;
    return *out != nullptr;
  }

 private:
  template <class Put>
  tOptionPackWriter& put(bool when, Put put) {
    if (m_ok && when) m_ok = !comFailed(put());
    return *this;
  }

  CInterfacePtr<IPack> m_pack;
  bool m_ok;
};

// Reads items of a received pack into the outputs that are not null; the
// first required item that cannot be read fails the whole read.
class tOptionPackReader {
 public:
  explicit tOptionPackReader(IPack* pack) : m_pack(pack), m_ok(pack != nullptr) {}

  tOptionPackReader& text(u32 key, CXString* out) {
    return read(out, [&] { return m_pack->getString(key, out); });
  }
  tOptionPackReader& number(u32 key, int* out) {
    return read(out, [&] { return m_pack->getLong(key, out); });
  }
  tOptionPackReader& number(u32 key, u32* out) {
    return read(out, [&] {
      int value = 0;
      const tResultCode result = m_pack->getLong(key, &value);
      *out = u32(value);
      return result;
    });
  }
  tOptionPackReader& flag(u32 key, int* out) {
    return read(out, [&] { return m_pack->getBool(key, out); });
  }
  tOptionPackReader& guid(u32 key, _GUID* out) {
    return read(out, [&] { return m_pack->getGUID(key, out); });
  }

  // Optional items: absent, the output gets its default; present, it must
  // be readable.
  tOptionPackReader& optionalText(u32 key, CXString* out) {
    if (out) *out = CXString();
    return has(out, key) ? text(key, out) : *this;
  }
  template <class Number>
  tOptionPackReader& optionalNumber(u32 key, Number* out, Number absent) {
    if (out) *out = absent;
    return has(out, key) ? number(key, out) : *this;
  }
  tOptionPackReader& optionalPack(u32 key, IPack** out) {
    if (out) *out = nullptr;
    return has(out, key) ? read(out, [&] { return m_pack->getPack(key, out); }) : *this;
  }
  // Adds the GUIDs of the list pack under `key`, when present.
  tOptionPackReader& fields(u32 key, CStdSet<_GUID>* out) {
    if (!has(out, key)) return *this;
    CInterfacePtr<IPack> list;
    return read(out, [&] {
      if (comFailed(m_pack->getPack(key, &list))) return kcomFailure;
      return list->enumerateList(CCatalogerChannel::getFieldUIDs, out);
    });
  }
  // Walks the record's items with `proc` over `out`, emptied first.
  template <class Container>
  tOptionPackReader& walk(tPackEnumerateProc proc, Container* out) {
    return read(out, [&] {
      out->clear();
      return m_pack->enumerateRec(proc, out);
    });
  }

  int ok() const { return m_ok; }

 private:
  template <class Out, class Read>
  tOptionPackReader& read(Out* out, Read read) {
    if (m_ok && out) m_ok = !comFailed(read());
    return *this;
  }
  // Whether the item is wanted and present; a failing question fails the
  // read.
  bool has(const void* out, u32 key) {
    int present = 0;
    if (!m_ok || !out) return false;
    m_ok = !comFailed(m_pack->hasKey(key, &present));
    return m_ok && present;
  }

  IPack* m_pack;
  bool m_ok;
};

// The walk of getItemIDsProc and getCategoriesProc: at the item `wanted`
// it ends, and of type 'Long' it first replaces the set by its 4-byte
// values.
unsigned char takeLongs(u32 wanted, u32 key, u32 type, u32 size, const unsigned char* data, void* refCon,
                        unsigned char* continueFlag) {
  if (key != wanted) return 1;
  *continueFlag = 0;
  if (type != kLongType) return 1;
  auto* set = static_cast<CStdSet<int>*>(refCon);
  set->clear();
  for (u32 offset = 0; offset + sizeof(int) <= size; offset += sizeof(int)) {
    int value = 0;
    std::memcpy(&value, data + offset, sizeof value);
    if (!set->add(value)) return 0;
  }
  return 1;
}

}  // namespace

int CCatalogerChannel::buildCatalogOptionPack(const CXString& server, const CXString& login,
                                              const CXString& password, const CXString& assetText,
                                              const CXString& table, int catalogID, const CXString& assetHandlingSet,
                                              const CXString& permissionTemplate, u32 flags, const CXString& userID,
                                              IPack* remoteStores, IPack** out, int showUI,
                                              const CStdSet<int>& categories) {
  return tOptionPackWriter()
      .text(kccKeyServer, server)
      .text(kccKeyLogin, login)
      .text(kccKeyPassword, password)
      .text(kccKeyTable, table)
      .number(kccKeyCatalogID, catalogID)
      .flag(kccKeyShowUI, showUI)
      .numbers(kccKeyCategories, categories, !categories.isEmpty())
      .text(kccKeyAssetText, assetText)
      .text(kccKeyAssetHandlingSet, assetHandlingSet)
      .text(kccKeyPermissionTemplate, permissionTemplate)
      .number(kccKeyFlags, int(flags))
      .text(kccKeyUserID, userID)
      .pack(kccKeyRemoteStores, remoteStores)
      .handOut(out);
}

int CCatalogerChannel::getFromCatalogOptionPack(IPack* pack, CXString* server, CXString* login, CXString* password,
                                                CXString* assetText, CXString* table, int* catalogID,
                                                CXString* assetHandlingSet, CXString* permissionTemplate, u32* flags,
                                                CXString* userID, IPack** remoteStores, int* showUI,
                                                CStdSet<int>* categories) {
  return tOptionPackReader(pack)
      .text(kccKeyServer, server)
      .text(kccKeyLogin, login)
      .text(kccKeyPassword, password)
      .text(kccKeyTable, table)
      .number(kccKeyCatalogID, catalogID)
      .flag(kccKeyShowUI, showUI)
      .text(kccKeyAssetText, assetText)
      .text(kccKeyAssetHandlingSet, assetHandlingSet)
      .text(kccKeyPermissionTemplate, permissionTemplate)
      .number(kccKeyFlags, flags)
      .text(kccKeyUserID, userID)
      .optionalPack(kccKeyRemoteStores, remoteStores)
      .walk(getCategoriesProc, categories)
      .ok();
}

int CCatalogerChannel::buildUpdateOptionPack(const CXString& server, const CXString& login, const CXString& password,
                                             const CXString& table, int catalogID, const CStdSet<int>& recordIDs,
                                             const CXString& assetText, int force, int includeContained,
                                             const CXString& assetHandlingSet, const CXString& permissionTemplate,
                                             const CXString& userID, IPack* remoteStores, IPack** out, int showUI,
                                             const CStdSet<_GUID>* fields) {
  return tOptionPackWriter()
      .text(kccKeyServer, server)
      .text(kccKeyLogin, login)
      .text(kccKeyPassword, password)
      .text(kccKeyTable, table)
      .number(kccKeyCatalogID, catalogID)
      .numbers(kccKeyItems, recordIDs)
      .flag(kccKeyForce, force)
      .flag(kccKeyIncludeContained, includeContained)
      .text(kccKeyAssetHandlingSet, assetHandlingSet)
      .text(kccKeyPermissionTemplate, permissionTemplate)
      .text(kccKeyUserID, userID)
      .flag(kccKeyShowUI, showUI)
      .fields(kccKeyFields, fields)
      .pack(kccKeyRemoteStores, remoteStores)
      .text(kccKeyAssetText, assetText, !assetText.isEmpty())
      .handOut(out);
}

int CCatalogerChannel::getFromUpdateOptionPack(IPack* pack, CXString* server, CXString* login, CXString* password,
                                               CXString* table, int* catalogID, CStdSet<int>* recordIDs,
                                               CXString* assetText, int* force, int* includeContained,
                                               CXString* assetHandlingSet, CXString* permissionTemplate,
                                               CXString* userID, IPack** remoteStores, int* showUI,
                                               CStdSet<_GUID>* fields) {
  return tOptionPackReader(pack)
      .walk(getItemIDsProc, recordIDs)
      .text(kccKeyServer, server)
      .text(kccKeyLogin, login)
      .text(kccKeyPassword, password)
      .text(kccKeyTable, table)
      .number(kccKeyCatalogID, catalogID)
      .flag(kccKeyForce, force)
      .flag(kccKeyIncludeContained, includeContained)
      .text(kccKeyAssetHandlingSet, assetHandlingSet)
      .text(kccKeyPermissionTemplate, permissionTemplate)
      .text(kccKeyUserID, userID)
      .flag(kccKeyShowUI, showUI)
      .fields(kccKeyFields, fields)
      .optionalPack(kccKeyRemoteStores, remoteStores)
      .optionalText(kccKeyAssetText, assetText)
      .ok();
}

int CCatalogerChannel::getFromCheckInOptionPack(IPack* pack, CXString* server, CXString* login, CXString* password,
                                                CXString* table, int* catalogID, int* recordID,
                                                CXString* checkInUser, CXString* comment,
                                                CXString* assetHandlingSet, CXString* userID, IPack** remoteStores,
                                                int* showUI, int* keepCheckedOut, CStdSet<_GUID>* fields) {
  return tOptionPackReader(pack)
      .text(kccKeyServer, server)
      .text(kccKeyLogin, login)
      .text(kccKeyPassword, password)
      .text(kccKeyTable, table)
      .number(kccKeyCatalogID, catalogID)
      .number(kccKeyRecordID, recordID)
      .text(kccKeyCheckInUser, checkInUser)
      .text(kccKeyComment, comment)
      .text(kccKeyAssetHandlingSet, assetHandlingSet)
      .text(kccKeyUserID, userID)
      .fields(kccKeyFields, fields)
      .optionalPack(kccKeyRemoteStores, remoteStores)
      .flag(kccKeyShowUI, showUI)
      .flag(kccKeyKeepCheckedOut, keepCheckedOut)
      .ok();
}

int CCatalogerChannel::buildConvertAssetOptionPack(const CXString& server, const CXString& login,
                                                   const CXString& password, const CXString& table, int catalogID,
                                                   int recordID, const CXString& assetText,
                                                   const CXString& destination, const CXString& converterParameters,
                                                   const _GUID& converterClassID, const CXString& assetHandlingSet,
                                                   const CXString& userID, IPack* remoteStores, IPack** out,
                                                   int showUI, u32 version) {
  return tOptionPackWriter()
      .text(kccKeyServer, server)
      .text(kccKeyLogin, login)
      .text(kccKeyPassword, password)
      .text(kccKeyTable, table, !table.isEmpty())
      .number(kccKeyCatalogID, catalogID, catalogID != -1)
      .number(kccKeyRecordID, recordID, recordID != -1)
      .flag(kccKeyShowUI, showUI)
      .text(kccKeyAssetText, assetText, !assetText.isEmpty())
      .text(kccKeyDestination, destination, !destination.isEmpty())
      .text(kccKeyConverterParameters, converterParameters)
      .text(kccKeyAssetHandlingSet, assetHandlingSet)
      .text(kccKeyUserID, userID)
      .guid(kccKeyClassID, converterClassID)
      .number(kccKeyVersion, int(version), version != 0)
      .pack(kccKeyRemoteStores, remoteStores)
      .handOut(out);
}

int CCatalogerChannel::getFromConvertOptionPack(IPack* pack, CXString* server, CXString* login, CXString* password,
                                                CXString* table, int* catalogID, int* recordID, CXString* assetText,
                                                CXString* destination, CXString* converterParameters,
                                                _GUID* converterClassID, CXString* assetHandlingSet,
                                                CXString* userID, IPack** remoteStores, int* showUI, u32* version) {
  return tOptionPackReader(pack)
      .text(kccKeyServer, server)
      .text(kccKeyLogin, login)
      .text(kccKeyPassword, password)
      .optionalText(kccKeyTable, table)
      .optionalNumber(kccKeyCatalogID, catalogID, -1)
      .optionalNumber(kccKeyRecordID, recordID, -1)
      .flag(kccKeyShowUI, showUI)
      .optionalText(kccKeyAssetText, assetText)
      .optionalText(kccKeyDestination, destination)
      .text(kccKeyConverterParameters, converterParameters)
      .text(kccKeyAssetHandlingSet, assetHandlingSet)
      .text(kccKeyUserID, userID)
      .guid(kccKeyClassID, converterClassID)
      .optionalNumber(kccKeyVersion, version, 0u)
      .optionalPack(kccKeyRemoteStores, remoteStores)
      .ok();
}

int CCatalogerChannel::buildConvertAssetOptionPack(const CXString& assetText, const CXString& destination,
                                                   const CXString& converterParameters,
                                                   const _GUID& converterClassID, const CXString& assetHandlingSet,
                                                   IPack* remoteStores, IPack** out, int showUI, u32 version) {
  return tOptionPackWriter()
      .text(kccKeyAssetText, assetText)
      .text(kccKeyDestination, destination)
      .text(kccKeyConverterParameters, converterParameters)
      .text(kccKeyAssetHandlingSet, assetHandlingSet)
      .guid(kccKeyClassID, converterClassID)
      .flag(kccKeyShowUI, showUI)
      .number(kccKeyVersion, int(version))
      .pack(kccKeyRemoteStores, remoteStores)
      .handOut(out);
}

int CCatalogerChannel::getFromConvertOptionPack(IPack* pack, CXString* assetText, CXString* destination,
                                                CXString* converterParameters, _GUID* converterClassID,
                                                CXString* assetHandlingSet, IPack** remoteStores, int* showUI,
                                                u32* version) {
  return tOptionPackReader(pack)
      .text(kccKeyAssetText, assetText)
      .text(kccKeyDestination, destination)
      .text(kccKeyConverterParameters, converterParameters)
      .text(kccKeyAssetHandlingSet, assetHandlingSet)
      .guid(kccKeyClassID, converterClassID)
      .flag(kccKeyShowUI, showUI)
      .optionalNumber(kccKeyVersion, version, 0u)
      .optionalPack(kccKeyRemoteStores, remoteStores)
      .ok();
}

int CCatalogerChannel::buildGetAssetPixmapOptionPack(const CXString& assetText, const CXString& destinationFolder,
                                                     const _GUID& pixmapInterfaceID, IPack** out, int showUI,
                                                     u32 version) {
  return tOptionPackWriter()
      .text(kccKeyAssetText, assetText)
      .text(kccKeyDestination, destinationFolder)
      .guid(kccKeyClassID, pixmapInterfaceID)
      .flag(kccKeyShowUI, showUI)
      .number(kccKeyVersion, int(version))
      .handOut(out);
}

int CCatalogerChannel::getFromGetAssetPixmapOptionPack(IPack* pack, CXString* assetText,
                                                       CXString* destinationFolder, _GUID* pixmapInterfaceID,
                                                       int* showUI, u32* version) {
  return tOptionPackReader(pack)
      .text(kccKeyAssetText, assetText)
      .text(kccKeyDestination, destinationFolder)
      .guid(kccKeyClassID, pixmapInterfaceID)
      .flag(kccKeyShowUI, showUI)
      .optionalNumber(kccKeyVersion, version, 0u)
      .ok();
}

int CCatalogerChannel::buildDoAssetActionOptionPack(const CXString& server, const CXString& login,
                                                    const CXString& password, const CXString& table,
                                                    const CStdVector<tItemIdentifier>& items,
                                                    const CXString& assetText, const CXString& actionName,
                                                    const CXString& userID, IPack* remoteStores, IPack** out,
                                                    int showUI, int wantResult) {
  CStdVector<int> pairs;
  tItemIdentifier item = {};
  for (unsigned index = 0; index < items.size(); ++index) {
    if (!items.get(index, &item) || !pairs.add(item.catalogID) || !pairs.add(item.recordID)) {
      *out = nullptr;
      return 0;
    }
  }
  return tOptionPackWriter()
      .numbers(kccKeyItems, pairs)
      .text(kccKeyTable, table)
      .text(kccKeyServer, server)
      .text(kccKeyLogin, login)
      .text(kccKeyPassword, password)
      .flag(kccKeyShowUI, showUI)
      .flag(kccKeyWantResult, wantResult)
      .text(kccKeyAssetText, assetText)
      .text(kccKeyActionName, actionName)
      .text(kccKeyUserID, userID)
      .pack(kccKeyRemoteStores, remoteStores)
      .handOut(out);
}

int CCatalogerChannel::getFromDoAssetActionOptionPack(IPack* pack, CXString* server, CXString* login,
                                                      CXString* password, CXString* table,
                                                      CStdVector<tItemIdentifier>* items, CXString* assetText,
                                                      CXString* actionName, CXString* userID, IPack** remoteStores,
                                                      int* showUI, int* wantResult) {
  return tOptionPackReader(pack)
      .walk(getItemsProc, items)
      .text(kccKeyTable, table)
      .text(kccKeyServer, server)
      .text(kccKeyLogin, login)
      .text(kccKeyPassword, password)
      .flag(kccKeyShowUI, showUI)
      .flag(kccKeyWantResult, wantResult)
      .text(kccKeyAssetText, assetText)
      .text(kccKeyActionName, actionName)
      .text(kccKeyUserID, userID)
      .optionalPack(kccKeyRemoteStores, remoteStores)
      .ok();
}

int CCatalogerChannel::buildPerformVJCTriggerActionPack(const CXString& login, const CXString& password,
                                                        const CXString& userID, IPack* input, int value,
                                                        IPack* catalogData, const _GUID& triggerID,
                                                        IPack* actionData, IPack* recordData, IPack** out) {
  return tOptionPackWriter()
      .text(kccKeyServer, CXString(kccTriggerServer))
      .text(kccKeyLogin, login)
      .text(kccKeyPassword, password)
      .text(kccKeyUserID, userID)
      .pack(kccKeyTriggerInput, input)
      .number(kccKeyTriggerValue, value)
      .pack(kccKeyTriggerCatalogData, catalogData)
      .guid(kccKeyTriggerID, triggerID)
      .pack(kccKeyTriggerActionData, actionData)
      .pack(kccKeyTriggerRecordData, recordData)
      .handOut(out);
}

int CCatalogerChannel::getFromPerformVJCTriggerActionPack(CXString* server, CXString* login, CXString* password,
                                                          CXString* userID, IPack* pack, IPack** input, int* value,
                                                          IPack** catalogData, _GUID* triggerID,
                                                          IPack** actionData, IPack** recordData) {
  return tOptionPackReader(pack)
      .text(kccKeyServer, server)
      .text(kccKeyLogin, login)
      .text(kccKeyPassword, password)
      .text(kccKeyUserID, userID)
      .optionalPack(kccKeyTriggerInput, input)
      .number(kccKeyTriggerValue, value)
      .optionalPack(kccKeyTriggerCatalogData, catalogData)
      .guid(kccKeyTriggerID, triggerID)
      .optionalPack(kccKeyTriggerActionData, actionData)
      .optionalPack(kccKeyTriggerRecordData, recordData)
      .ok();
}

unsigned char CCatalogerChannel::getItemIDsProc(u32 key, u32 type, u32 size, const unsigned char* data,
                                                void* refCon, unsigned char* continueFlag) {
  return takeLongs(kccKeyItems, key, type, size, data, refCon, continueFlag);
}

unsigned char CCatalogerChannel::getCategoriesProc(u32 key, u32 type, u32 size, const unsigned char* data,
                                                   void* refCon, unsigned char* continueFlag) {
  return takeLongs(kccKeyCategories, key, type, size, data, refCon, continueFlag);
}

unsigned char CCatalogerChannel::getItemsProc(u32 key, u32 type, u32 size, const unsigned char* data, void* refCon,
                                              unsigned char* continueFlag) {
  if (key != kccKeyItems) return 1;
  *continueFlag = 0;
  if (type != kLongType) return 1;
  auto* items = static_cast<CStdVector<tItemIdentifier>*>(refCon);
  items->clear();
  for (u32 offset = 0; offset + sizeof(tItemIdentifier) <= size; offset += sizeof(tItemIdentifier)) {
    tItemIdentifier item = {};
    std::memcpy(&item.catalogID, data + offset, sizeof item.catalogID);
    std::memcpy(&item.recordID, data + offset + sizeof item.catalogID, sizeof item.recordID);
    if (!items->add(item)) return 0;
  }
  return 1;
}

unsigned char CCatalogerChannel::getFieldUIDs(u32, u32 type, u32 size, const unsigned char* data, void* refCon,
                                              unsigned char*) {
  _GUID field = {};
  // An item of another size is no field; reading 16 bytes of it would
  // leave the item.
  if (type != kGUIDType || size != sizeof field) return 1;
  std::memcpy(&field, data, sizeof field);
  return static_cast<CStdSet<_GUID>*>(refCon)->add(field) ? 1 : 0;
}
