// The request packs of the worker channel (CCatalogerChannel.h): the item
// list of each pack, written once in the protocol's order and run by the
// builder with the writer walk and by the reader with the reader walk
// (OptionPackItems.h), and the enumeration callbacks that read the array
// and list items.
//
// The packs arrive from another process: the callbacks read no more than
// the size of the item they are handed.

#include <cstddef>
#include <cstring>

#include "CCatalogerChannel.h"
#include "cataloging/OptionPackItems.h"

namespace {

constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kGUIDType = "gUid"_4cc;

// The item lists. Each value comes by address: the caller's inputs for the
// writer, its outputs for the reader.

int catalogItems(auto items, auto server, auto login, auto password, auto assetText, auto table, auto catalogID,
                 auto assetHandlingSet, auto permissionTemplate, auto flags, auto userID, auto remoteStores,
                 auto showUI, auto categories) {
  return items.text(kccKeyServer, server)
      .text(kccKeyLogin, login)
      .text(kccKeyPassword, password)
      .text(kccKeyTable, table)
      .number(kccKeyCatalogID, catalogID)
      .flag(kccKeyShowUI, showUI)
      .optionalNumbers(kccKeyCategories, categories)
      .text(kccKeyAssetText, assetText)
      .text(kccKeyAssetHandlingSet, assetHandlingSet)
      .text(kccKeyPermissionTemplate, permissionTemplate)
      .number(kccKeyFlags, flags)
      .text(kccKeyUserID, userID)
      .optionalPack(kccKeyRemoteStores, remoteStores)
      .done();
}

int updateItems(auto items, auto server, auto login, auto password, auto table, auto catalogID, auto recordIDs,
                auto assetText, auto force, auto includeContained, auto assetHandlingSet, auto permissionTemplate,
                auto userID, auto remoteStores, auto showUI, auto fields) {
  return items.text(kccKeyServer, server)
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
      .optionalPack(kccKeyRemoteStores, remoteStores)
      .optionalText(kccKeyAssetText, assetText)
      .done();
}

int recordConvertItems(auto items, auto server, auto login, auto password, auto table, auto catalogID,
                       auto recordID, auto assetText, auto destination, auto converterParameters,
                       auto converterClassID, auto assetHandlingSet, auto userID, auto remoteStores, auto showUI,
                       auto version) {
  return items.text(kccKeyServer, server)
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
      .done();
}

int fileConvertItems(auto items, auto assetText, auto destination, auto converterParameters, auto converterClassID,
                     auto assetHandlingSet, auto remoteStores, auto showUI, auto version) {
  return items.text(kccKeyAssetText, assetText)
      .text(kccKeyDestination, destination)
      .text(kccKeyConverterParameters, converterParameters)
      .text(kccKeyAssetHandlingSet, assetHandlingSet)
      .guid(kccKeyClassID, converterClassID)
      .flag(kccKeyShowUI, showUI)
      .version(kccKeyVersion, version)
      .optionalPack(kccKeyRemoteStores, remoteStores)
      .done();
}

int pixmapItems(auto items, auto assetText, auto destinationFolder, auto pixmapInterfaceID, auto showUI,
                auto version) {
  return items.text(kccKeyAssetText, assetText)
      .text(kccKeyDestination, destinationFolder)
      .guid(kccKeyClassID, pixmapInterfaceID)
      .flag(kccKeyShowUI, showUI)
      .version(kccKeyVersion, version)
      .done();
}

int actionItems(auto items, auto server, auto login, auto password, auto table, auto identifiers, auto assetText,
                auto actionName, auto userID, auto remoteStores, auto showUI, auto wantResult) {
  return items.items(kccKeyItems, identifiers)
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
      .done();
}

int triggerItems(auto items, auto server, auto login, auto password, auto userID, auto input, auto value,
                 auto catalogData, auto triggerID, auto actionData, auto recordData) {
  return items.text(kccKeyServer, server)
      .text(kccKeyLogin, login)
      .text(kccKeyPassword, password)
      .text(kccKeyUserID, userID)
      .optionalPack(kccKeyTriggerInput, input)
      .number(kccKeyTriggerValue, value)
      .optionalPack(kccKeyTriggerCatalogData, catalogData)
      .guid(kccKeyTriggerID, triggerID)
      .optionalPack(kccKeyTriggerActionData, actionData)
      .optionalPack(kccKeyTriggerRecordData, recordData)
      .done();
}

// The walk of the array callbacks: at the item `wanted` it ends, and of
// type 'Long' it first replaces the contents of the container by one
// Value per sizeof(Value) bytes (a cut value at the end counts for
// nothing).
template <class Value, class Container>
unsigned char takeArray(u32 wanted, u32 key, u32 type, u32 size, const unsigned char* data, void* refCon,
                        unsigned char* continueFlag) {
  if (key != wanted) return 1;
  *continueFlag = 0;
  if (type != kLongType) return 1;
  auto* values = static_cast<Container*>(refCon);
  values->clear();
  for (u32 offset = 0; offset + sizeof(Value) <= size; offset += sizeof(Value)) {
    Value value = {};
    std::memcpy(&value, data + offset, sizeof value);
    if (!values->add(value)) return 0;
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
  return catalogItems(tOptionPackWriter(out), &server, &login, &password, &assetText, &table, &catalogID,
                      &assetHandlingSet, &permissionTemplate, &flags, &userID, remoteStores, &showUI, &categories);
}

int CCatalogerChannel::getFromCatalogOptionPack(IPack* pack, CXString* server, CXString* login, CXString* password,
                                                CXString* assetText, CXString* table, int* catalogID,
                                                CXString* assetHandlingSet, CXString* permissionTemplate, u32* flags,
                                                CXString* userID, IPack** remoteStores, int* showUI,
                                                CStdSet<int>* categories) {
  return catalogItems(tOptionPackReader(pack), server, login, password, assetText, table, catalogID,
                      assetHandlingSet, permissionTemplate, flags, userID, remoteStores, showUI, categories);
}

int CCatalogerChannel::buildUpdateOptionPack(const CXString& server, const CXString& login, const CXString& password,
                                             const CXString& table, int catalogID, const CStdSet<int>& recordIDs,
                                             const CXString& assetText, int force, int includeContained,
                                             const CXString& assetHandlingSet, const CXString& permissionTemplate,
                                             const CXString& userID, IPack* remoteStores, IPack** out, int showUI,
                                             const CStdSet<_GUID>* fields) {
  return updateItems(tOptionPackWriter(out), &server, &login, &password, &table, &catalogID, &recordIDs, &assetText,
                     &force, &includeContained, &assetHandlingSet, &permissionTemplate, &userID, remoteStores,
                     &showUI, fields);
}

int CCatalogerChannel::getFromUpdateOptionPack(IPack* pack, CXString* server, CXString* login, CXString* password,
                                               CXString* table, int* catalogID, CStdSet<int>* recordIDs,
                                               CXString* assetText, int* force, int* includeContained,
                                               CXString* assetHandlingSet, CXString* permissionTemplate,
                                               CXString* userID, IPack** remoteStores, int* showUI,
                                               CStdSet<_GUID>* fields) {
  return updateItems(tOptionPackReader(pack), server, login, password, table, catalogID, recordIDs, assetText, force,
                     includeContained, assetHandlingSet, permissionTemplate, userID, remoteStores, showUI, fields);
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
      .done();
}

int CCatalogerChannel::buildConvertAssetOptionPack(const CXString& server, const CXString& login,
                                                   const CXString& password, const CXString& table, int catalogID,
                                                   int recordID, const CXString& assetText,
                                                   const CXString& destination, const CXString& converterParameters,
                                                   const _GUID& converterClassID, const CXString& assetHandlingSet,
                                                   const CXString& userID, IPack* remoteStores, IPack** out,
                                                   int showUI, u32 version) {
  return recordConvertItems(tOptionPackWriter(out), &server, &login, &password, &table, &catalogID, &recordID,
                            &assetText, &destination, &converterParameters, &converterClassID, &assetHandlingSet,
                            &userID, remoteStores, &showUI, &version);
}

int CCatalogerChannel::getFromConvertOptionPack(IPack* pack, CXString* server, CXString* login, CXString* password,
                                                CXString* table, int* catalogID, int* recordID, CXString* assetText,
                                                CXString* destination, CXString* converterParameters,
                                                _GUID* converterClassID, CXString* assetHandlingSet,
                                                CXString* userID, IPack** remoteStores, int* showUI, u32* version) {
  return recordConvertItems(tOptionPackReader(pack), server, login, password, table, catalogID, recordID, assetText,
                            destination, converterParameters, converterClassID, assetHandlingSet, userID,
                            remoteStores, showUI, version);
}

int CCatalogerChannel::buildConvertAssetOptionPack(const CXString& assetText, const CXString& destination,
                                                   const CXString& converterParameters,
                                                   const _GUID& converterClassID, const CXString& assetHandlingSet,
                                                   IPack* remoteStores, IPack** out, int showUI, u32 version) {
  return fileConvertItems(tOptionPackWriter(out), &assetText, &destination, &converterParameters, &converterClassID,
                          &assetHandlingSet, remoteStores, &showUI, &version);
}

int CCatalogerChannel::getFromConvertOptionPack(IPack* pack, CXString* assetText, CXString* destination,
                                                CXString* converterParameters, _GUID* converterClassID,
                                                CXString* assetHandlingSet, IPack** remoteStores, int* showUI,
                                                u32* version) {
  return fileConvertItems(tOptionPackReader(pack), assetText, destination, converterParameters, converterClassID,
                          assetHandlingSet, remoteStores, showUI, version);
}

int CCatalogerChannel::buildGetAssetPixmapOptionPack(const CXString& assetText, const CXString& destinationFolder,
                                                     const _GUID& pixmapInterfaceID, IPack** out, int showUI,
                                                     u32 version) {
  return pixmapItems(tOptionPackWriter(out), &assetText, &destinationFolder, &pixmapInterfaceID, &showUI, &version);
}

int CCatalogerChannel::getFromGetAssetPixmapOptionPack(IPack* pack, CXString* assetText,
                                                       CXString* destinationFolder, _GUID* pixmapInterfaceID,
                                                       int* showUI, u32* version) {
  return pixmapItems(tOptionPackReader(pack), assetText, destinationFolder, pixmapInterfaceID, showUI, version);
}

int CCatalogerChannel::buildDoAssetActionOptionPack(const CXString& server, const CXString& login,
                                                    const CXString& password, const CXString& table,
                                                    const CStdVector<tItemIdentifier>& items,
                                                    const CXString& assetText, const CXString& actionName,
                                                    const CXString& userID, IPack* remoteStores, IPack** out,
                                                    int showUI, int wantResult) {
  return actionItems(tOptionPackWriter(out), &server, &login, &password, &table, &items, &assetText, &actionName,
                     &userID, remoteStores, &showUI, &wantResult);
}

int CCatalogerChannel::getFromDoAssetActionOptionPack(IPack* pack, CXString* server, CXString* login,
                                                      CXString* password, CXString* table,
                                                      CStdVector<tItemIdentifier>* items, CXString* assetText,
                                                      CXString* actionName, CXString* userID, IPack** remoteStores,
                                                      int* showUI, int* wantResult) {
  return actionItems(tOptionPackReader(pack), server, login, password, table, items, assetText, actionName, userID,
                     remoteStores, showUI, wantResult);
}

int CCatalogerChannel::buildPerformVJCTriggerActionPack(const CXString& login, const CXString& password,
                                                        const CXString& userID, IPack* input, int value,
                                                        IPack* catalogData, const _GUID& triggerID,
                                                        IPack* actionData, IPack* recordData, IPack** out) {
  const CXString server(kccTriggerServer);
  return triggerItems(tOptionPackWriter(out), &server, &login, &password, &userID, input, &value, catalogData,
                      &triggerID, actionData, recordData);
}

int CCatalogerChannel::getFromPerformVJCTriggerActionPack(CXString* server, CXString* login, CXString* password,
                                                          CXString* userID, IPack* pack, IPack** input, int* value,
                                                          IPack** catalogData, _GUID* triggerID,
                                                          IPack** actionData, IPack** recordData) {
  return triggerItems(tOptionPackReader(pack), server, login, password, userID, input, value, catalogData, triggerID,
                      actionData, recordData);
}

unsigned char CCatalogerChannel::getItemIDsProc(u32 key, u32 type, u32 size, const unsigned char* data,
                                                void* refCon, unsigned char* continueFlag) {
  return takeArray<int, CStdSet<int>>(kccKeyItems, key, type, size, data, refCon, continueFlag);
}

unsigned char CCatalogerChannel::getCategoriesProc(u32 key, u32 type, u32 size, const unsigned char* data,
                                                   void* refCon, unsigned char* continueFlag) {
  return takeArray<int, CStdSet<int>>(kccKeyCategories, key, type, size, data, refCon, continueFlag);
}

// Catalog ID, then record ID: the identifier's own layout.
static_assert(sizeof(tItemIdentifier) == 8 && offsetof(tItemIdentifier, recordID) == 4);

unsigned char CCatalogerChannel::getItemsProc(u32 key, u32 type, u32 size, const unsigned char* data, void* refCon,
                                              unsigned char* continueFlag) {
  return takeArray<tItemIdentifier, CStdVector<tItemIdentifier>>(kccKeyItems, key, type, size, data, refCon,
                                                                 continueFlag);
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
