// Writing field values back into an XMP packet (XmpImport.h): the map
// entries the catalog may change, then the derived-from IDs. The packet is
// changed in memory only; the stream gets the new packet once every value
// is in, so a failure on the way leaves it as it was.

#include <cstring>
#include <string>
#include <utility>

#include "AssetInformationText.h"
#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "MyMetaXAP.h"
#include "StreamRanges.h"
#include "XmpFieldTexts.h"
#include "XmpImport.h"
#include "XmpMaps.h"
#include "XmpNamespaces.h"

namespace {

// Whether the catalog may change the entry: what the camera recorded (its
// make and model, the EXIF values but the position, the capture dates and
// the user's comment, and the aux and raw settings) stays as it is.
bool isWritten(const tXmpMapEntry& entry) {
  const tXmpMapRow& row = entry.rows[0];
  if (std::strcmp(row.ns, kXmpNsEXIF) == 0) {
    for (const _GUID* field : {&g_fidGPSLatitude, &g_fidGPSLongitude, &g_fidGPSAltitude, &g_fidDateTimeDigitized,
                               &g_fidDateTimeOriginal, &g_fidUserComment}) {
      if (entry.field == *field) return true;
    }
    return false;
  }
  if (std::strcmp(row.ns, kXmpNsAux) == 0 || std::strcmp(row.ns, kXmpNsCRS) == 0) return false;
  return std::strcmp(row.ns, kXmpNsTIFF) != 0 ||
         (std::strcmp(row.name, "Make") != 0 && std::strcmp(row.name, "Model") != 0);
}

// Writes a coordinate, or an altitude with its reference. A value that
// cannot be written leaves the property out, as the catalog's other
// values still go in.
void writeGPSValue(CMyMetaXAP& xap, const tXmpMapEntry& entry, const std::string& path, double value) {
  const char* const ns = entry.rows[0].ns;
  if (entry.field == g_fidGPSAltitude) {
    const std::string rational = xmpWholeRationalText(value);
    if (!rational.empty() && xap.set(ns, path.c_str(), rational, 0)) xap.setInteger(ns, "GPSAltitudeRef", value < 0);
    return;
  }
  const bool latitude = entry.field == g_fidGPSLatitude;
  const std::string text = xmpCoordinateText(value, latitude ? 'N' : 'E', latitude ? 'S' : 'W');
  if (!text.empty()) xap.set(ns, path.c_str(), text, 0);
}

// The property a new value of the row replaces: the row's own, and for a
// list the whole array it names or, through an alias of the array's first
// item (photoshop:Author), stands for, so that no old item stays behind.
bool replacedProperty(CMyMetaXAP& xap, const tXmpMapRow& row, std::string* ns, std::string* path) {
  *path = xmpRowPath(row);
  *ns = row.ns;
  unsigned options = 0;
  return !path->empty() && (!row.isList || xap.getRealXMPPath(row.ns, path->c_str(), 1, ns, path, &options));
}

}  // namespace

tResultCode CXmpImport::writeAssetInformation(IAssetInformation* info, unsigned, IAssetAccess* asset) {
  CMyMetaXAP xap;
  CInterfacePtr<IDataStream> stream;
  bool changed = false;
  if (!info || openPacket(asset, 1, &xap, &stream) != 1 || !writeMapEntries(xap, info, &changed)) return kcomFailure;
  if (writeDerivedFromFields(xap, info)) changed = true;
  if (!changed) return kcomFailure;
  // The new packet replaces the whole stream: a stream that refuses part of
  // it gets the old packet back.
  CStreamTailBackup old;
  if (!old.save(stream, 0)) return kcomFailure;
  if (xap.serializeToStream(stream)) return kcomSuccess;
  old.restore();
  return kcomFailure;
}

int CXmpImport::writeMapEntries(CMyMetaXAP& xap, IAssetInformation* info, bool* changed) {
  CInterfacePtr<IAssetInformation2> readable;
  if (info->QueryInterface(IID_IAssetInformation2, reinterpret_cast<void**>(&readable)) != kcomSuccess) {
    readable = nullptr;
  }
  for (const tXmpMapEntry& entry : g_xmpVelmoraMap) {
    if (!entry.rowCount || !isWritten(entry)) continue;
    std::string ns, path;
    if (!replacedProperty(xap, entry.rows[0], &ns, &path)) continue;
    // A field the catalog knows but that holds no value removes the
    // property, even one an earlier entry has just written.
    int canGet = 0, isSet = 0;
    bool deleted = false;
    if (readable && readable->canGetFieldValue(entry.field, &canGet) == kcomSuccess && canGet &&
        xap.get(ns.c_str(), path.c_str(), nullptr, nullptr)) {
      xap.deleteProperty(ns.c_str(), path.c_str());
      deleted = *changed = true;
    }
    if (info->isFieldValueSet(entry.field, &isSet) != kcomSuccess) return 0;
    if (!isSet) continue;
    if (!deleted) xap.deleteProperty(ns.c_str(), path.c_str());
    if (!writeEntryValue(xap, entry, info)) return 0;
    *changed = true;
  }
  return 1;
}

int CXmpImport::writeEntryValue(CMyMetaXAP& xap, const tXmpMapEntry& entry, IAssetInformation* info) {
  const tXmpMapRow& row = entry.rows[0];
  const std::string path = xmpRowPath(row);
  unsigned type = 0;
  CXString text;
  int flag = 0;
  double real = 0;
  unsigned date = 0;
  if (getFieldType(entry.field, &type) != kcomSuccess) return 0;
  switch (type) {
    case kFieldTypeString: {
      if (!getFieldStringValue(info, entry.field, &text)) return 0;
      if (!row.isList) return xap.setString(row.ns, path.c_str(), text);
      CListOf<CXString> items;
      for (const CXString& item : listItemsOfText(text)) {
        if (!items.append(item)) return 0;
      }
      return xap.setStringList(row.ns, path.c_str(), items);
    }
    case kFieldTypeBoolean:
      if (info->getFieldBooleanValue(entry.field, &flag) != kcomSuccess) return 0;
      xap.setBoolean(row.ns, path.c_str(), flag);
      return 1;
    case kFieldTypeReal:
      if (info->getFieldRealValue(entry.field, &real) != kcomSuccess) return 0;
      writeGPSValue(xap, entry, path, real);
      return 1;
    case kFieldTypeDate:
      return info->getFieldDateValue(entry.field, &date) == kcomSuccess && xap.setDate(row.ns, path.c_str(), date);
    case kFieldTypeStringEnum:
      if (!getFieldStringValue(info, entry.field, &text)) return 0;
      if (entry.field == g_fidLabel) text = CXString(xmpLabelColour(text).c_str());
      return xap.setString(row.ns, path.c_str(), text);
    default:  // pictures: the old thumbnails stay removed, none is written
      return 1;
  }
}

bool CXmpImport::writeDerivedFromFields(CMyMetaXAP& xap, IAssetInformation* info) {
  bool written = false;
  for (const auto& [field, name] : {std::pair{&g_fidXMPDerivedFromDocumentID, "documentID"},
                                    std::pair{&g_fidXMPDerivedFromInstanceID, "instanceID"}}) {
    int isSet = 0;
    CXString text;
    std::string path;
    if (info->isFieldValueSet(*field, &isSet) == kcomSuccess && isSet && getFieldStringValue(info, *field, &text) &&
        CMyMetaXAP::ComposeStructFieldPath(kXmpNsXMPMM, "DerivedFrom", kXmpNsStRef, name, &path) &&
        xap.setString(kXmpNsXMPMM, path.c_str(), text)) {
      written = true;
    }
  }
  return written;
}
