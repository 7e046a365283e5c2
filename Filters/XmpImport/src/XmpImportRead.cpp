// Reading an XMP packet into field values (XmpImport.h): the map entries by
// the type of their field, then the structures no map row names, then the
// administrator's custom fields.

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "AssetInformationText.h"
#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "MyMetaXAP.h"
#include "VelmoraNamespaces.h"
#include "XmpCustomFields.h"
#include "XmpFieldTexts.h"
#include "XmpImport.h"
#include "XmpMaps.h"
#include "XmpNamespaces.h"

namespace {

// Read problems: "XMP: the packet cannot be read", the same with exempi's
// reasons, and one thing exempi stepped over ("XMP: %s").
constexpr unsigned kUnreadablePacketString = 8001;
constexpr unsigned kUnreadablePacketBecauseString = 8002;
constexpr unsigned kSteppedOverValueString = 8003;

constexpr u32 kMaxRawPacket = 0xFFFFFFFEu;

bool canSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

CXString joined(const CListOf<CXString>& list, const char* separator) {
  CXString text;
  for (u32 i = 0; i < list.count; ++i) {
    if (i) text = text + separator;
    text = text + list.elements[i];
  }
  return text;
}

std::string structField(const char* ns, const std::string& structure, const char* fieldNs, const char* field) {
  std::string path;
  return CMyMetaXAP::ComposeStructFieldPath(ns, structure.c_str(), fieldNs, field, &path) ? path : std::string();
}

// Whether a row of the entry names a property the packet may hold: an entry
// none of whose rows it holds reads nothing.
bool mayHoldEntry(const CMyMetaXAP& xap, const tXmpMapEntry& entry) {
  for (unsigned r = 0; r < entry.rowCount; ++r) {
    if (xap.mayHold(entry.rows[r].ns, entry.rows[r].name)) return true;
  }
  return false;
}

std::string arrayItem(const char* ns, const char* array, int index) {
  std::string path;
  return CMyMetaXAP::ComposeArrayItemPath(ns, array, index, &path) ? path : std::string();
}

}  // namespace

tResultCode CXmpImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  CMyMetaXAP xap;
  CInterfacePtr<IDataStream> stream;
  const int opened = openPacket(asset, 0, &xap, &stream);
  if (opened == 0) return kcomFailure;
  setFileFormat(info, formatIndex);
  if (opened < 0) {
    reportComplaints(xap, false, info);
    return kcomSuccess;
  }
  int enumStored = 1;
  tRowTexts texts;
  for (unsigned e = 0; e < kXmpVelmoraMapCount; ++e) {
    const tXmpMapEntry& entry = g_xmpVelmoraMap[e];
    const unsigned type = m_mapFieldTypes[e];
    // A string enumeration's entry whose property is missing still counts
    // as stored, over a refusal before it.
    if (type == kNoFieldType || (type != kFieldTypeStringEnum && !mayHoldEntry(xap, entry)) || !canSet(info, entry.field)) continue;
    if (type == kFieldTypeStringEnum) {
      enumStored = readStringEnumEntry(xap, entry, info);
    } else if (type == kFieldTypeString) {
      readStringEntry(xap, entry, info, &texts);
    } else if (type == kFieldTypeReal) {
      readRealEntry(xap, entry, info);
    } else {
      readTypedEntry(xap, entry, type, info);
    }
  }
  if (enumStored) {
    readFlashModeField(xap, info);
    readDerivedFromFields(xap, info);
    readColorFields(xap, info);
    readFonts(xap, info);
    readGPSFields(xap, info);
    CXmpCustomFields::readCustomFields(host(), xap, info);
  }
  readXMPMetaData(xap, stream, info);
  reportComplaints(xap, true, info);
  return enumStored ? kcomSuccess : kcomFailure;
}

void CXmpImport::reportComplaints(const CMyMetaXAP& xap, bool parsed, IAssetInformation* info) {
  std::vector<std::string> complaints;
  for (std::string& complaint : xap.toolkitComplaints()) {
    if (std::find(complaints.begin(), complaints.end(), complaint) == complaints.end()) {
      complaints.push_back(std::move(complaint));
    }
  }
  CXString problem;
  if (!parsed) {
    std::string reasons;
    for (const std::string& complaint : complaints) reasons += (reasons.empty() ? "" : "; ") + complaint;
    if (reasons.empty()) {
      problem = moduleString(kUnreadablePacketString);
    } else {
      problem.Format(moduleString(kUnreadablePacketBecauseString), CXString(reasons.c_str()));
    }
    reportReadProblem(info, problem);
    return;
  }
  for (const std::string& complaint : complaints) {
    problem.Format(moduleString(kSteppedOverValueString), CXString(complaint.c_str()));
    reportReadProblem(info, problem);
  }
}

void CXmpImport::readTypedEntry(CMyMetaXAP& xap, const tXmpMapEntry& entry, unsigned type, IAssetInformation* info) {
  for (unsigned r = 0; r < entry.rowCount; ++r) {
    const tXmpMapRow& row = entry.rows[r];
    const std::string path = xmpRowPath(row);
    int flag = 0;
    unsigned date = 0;
    IPixmap* pixmap = nullptr;
    if (type == kFieldTypeBoolean && xap.getBoolean(row.ns, path.c_str(), &flag)) {
      info->setFieldBooleanValue(entry.field, flag);
      return;
    }
    if (type == kFieldTypeInt32 && xap.getInteger(row.ns, path.c_str(), &flag)) {
      info->setFieldIntegerValue(entry.field, flag);
      return;
    }
    if (type == kFieldTypeDate && xap.getDate(row.ns, path.c_str(), &date)) {
      info->setFieldDateValue(entry.field, date);
      return;
    }
    if (type == kFieldTypePicture && xap.getPixmap(row.ns, path.c_str(), &pixmap)) {
      info->setFieldPixmapValue(entry.field, pixmap);
      pixmap->Release();
      return;
    }
  }
}

void CXmpImport::readStringEntry(CMyMetaXAP& xap, const tXmpMapEntry& entry, IAssetInformation* info,
                                 tRowTexts* texts) {
  auto read = std::find_if(texts->begin(), texts->end(), [&](const auto& t) { return t.first == entry.rows; });
  if (read == texts->end()) {
    // Empty when no row holds a text: the list's texts are never empty.
    CXString text;
    for (unsigned r = 0; r < entry.rowCount && text.isEmpty(); ++r) {
      CListOf<CXString> list;
      xap.getStringList(entry.rows[r].ns, xmpRowPath(entry.rows[r]).c_str(), 0, 1, &list);
      if (list.count) text = joined(list, "\r");
    }
    read = texts->emplace(texts->end(), entry.rows, text);
  }
  if (!read->second.isEmpty()) setFieldString(info, entry.field, read->second);
}

void CXmpImport::readRealEntry(CMyMetaXAP& xap, const tXmpMapEntry& entry, IAssetInformation* info) {
  const bool coordinate = entry.field == g_fidGPSLatitude || entry.field == g_fidGPSLongitude;
  for (unsigned r = 0; r < entry.rowCount; ++r) {
    const tXmpMapRow& row = entry.rows[r];
    const std::string path = xmpRowPath(row);
    double value = 0;
    if (coordinate) {
      std::string text;
      if (!xap.get(row.ns, path.c_str(), &text, nullptr) || !xmpCoordinateValue(text, &value)) continue;
    } else if (!xap.getFloat(row.ns, path.c_str(), &value)) {
      continue;
    }
    int below = 0;
    if (entry.field == g_fidGPSAltitude && xap.getInteger(row.ns, "GPSAltitudeRef", &below) && below == 1) {
      value = -value;
    }
    info->setFieldRealValue(entry.field, value);
    return;
  }
}

int CXmpImport::readStringEnumEntry(CMyMetaXAP& xap, const tXmpMapEntry& entry, IAssetInformation* info) {
  std::string value;
  if (!entry.rowCount || !xap.get(entry.rows[0].ns, xmpRowPath(entry.rows[0]).c_str(), &value, nullptr)) return 1;
  CXString text;
  if (entry.field == g_fidLabel) {
    text = xmpLabelText(value);
  } else {
    text.setFromUTF8(value.c_str());
  }
  return setFieldStringValue(info, entry.field, text) ? 1 : 0;
}

void CXmpImport::readFlashModeField(CMyMetaXAP& xap, IAssetInformation* info) {
  if (!canSet(info, g_fidFlashMode)) return;
  CListOf<CXString> parts;
  const auto add = [&](unsigned stringID) { parts.append(moduleString(stringID)); };
  const auto field = [&](const char* name) { return structField(kXmpNsEXIF, "Flash", kXmpNsEXIF, name); };
  int value = 0;
  if (xap.getBoolean(kXmpNsEXIF, field("Fired").c_str(), &value)) add(value ? 600 : 601);
  if (xap.getInteger(kXmpNsEXIF, field("Return").c_str(), &value) && (value == 0 || value == 2 || value == 3)) {
    add(value == 0 ? 602 : value == 2 ? 603 : 604);
  }
  if (xap.getInteger(kXmpNsEXIF, field("Mode").c_str(), &value) && value >= 1 && value <= 3) add(604 + value);
  if (xap.getBoolean(kXmpNsEXIF, field("Function").c_str(), &value)) add(value ? 608 : 609);
  if (xap.getBoolean(kXmpNsEXIF, field("RedEyeMode").c_str(), &value)) add(value ? 611 : 610);
  setFieldString(info, g_fidFlashMode, joined(parts, ", "));
}

void CXmpImport::readDerivedFromFields(CMyMetaXAP& xap, IAssetInformation* info) {
  const struct {
    const _GUID& field;
    const char* name;
  } fields[] = {{g_fidXMPDerivedFromDocumentID, "documentID"}, {g_fidXMPDerivedFromInstanceID, "instanceID"}};
  for (const auto& f : fields) {
    if (!canSet(info, f.field)) continue;
    CListOf<CXString> list;
    xap.getStringList(kXmpNsXMPMM, structField(kXmpNsXMPMM, "DerivedFrom", kXmpNsStRef, f.name).c_str(), 0, 1, &list);
    setFieldString(info, f.field, joined(list, "\r"));
  }
}

void CXmpImport::readColorFields(CMyMetaXAP& xap, IAssetInformation* info) {
  const bool wantModel = canSet(info, g_fidColorModel), wantNames = canSet(info, g_fidColorNames);
  if (!wantModel && !wantNames) return;
  CListOf<CXString> names, modes;
  const int count = xap.countArrayItems(kXmpNsXMPTPg, "Colorants");
  if (count == 0) return;
  for (int i = 1; i <= count; ++i) {
    const std::string item = arrayItem(kXmpNsXMPTPg, "Colorants", i);
    if ((wantNames &&
         !xap.getStringList(kXmpNsXMPTPg, structField(kXmpNsXMPTPg, item, kXmpNsXMPG, "swatchName").c_str(), 0, 0,
                            &names)) ||
        (wantModel &&
         !xap.getStringList(kXmpNsXMPTPg, structField(kXmpNsXMPTPg, item, kXmpNsXMPG, "mode").c_str(), 0, 0, &modes)))
      return;
  }
  if (wantNames) setFieldStringValue(info, g_fidColorNames, joined(names, "\r"));
  if (!wantModel || modes.count != 1) return;
  const std::string mode = modes.elements[0].getUTF8String();
  const struct {
    const char* name;
    int model;
  } models[] = {{"CMYK", 3}, {"RGB", 1}, {"LAB", 4}};
  for (const auto& m : models) {
    if (strcasecmp(mode.c_str(), m.name) == 0) info->setFieldEnumValue(g_fidColorModel, m.model);
  }
}

void CXmpImport::readFonts(CMyMetaXAP& xap, IAssetInformation* info) {
  if (!canSet(info, g_fidFontNames)) return;
  CListOf<CXString> families;
  const int count = xap.countArrayItems(kXmpNsXMPTPg, "Fonts");
  for (int i = 1; i <= count; ++i) {
    const std::string family =
        structField(kXmpNsXMPTPg, arrayItem(kXmpNsXMPTPg, "Fonts", i), kXmpNsStFnt, "fontFamily");
    if (!xap.getStringList(kXmpNsXMPTPg, family.c_str(), 0, 0, &families)) return;
  }
  if (families.count) setFieldStringValue(info, g_fidFontNames, joined(families, "\r"));
}

void CXmpImport::readGPSFields(CMyMetaXAP& xap, IAssetInformation* info) {
  int direction = 0, date = 0, time = 0;
  if (info->canSetFieldValue(g_fidGPSImageDirection, &direction) != kcomSuccess ||
      info->canSetFieldValue(g_fidGPSDate, &date) != kcomSuccess ||
      info->canSetFieldValue(g_fidGPSTime, &time) != kcomSuccess)
    return;
  if (direction) {
    std::string text, reference;
    if (xap.get(kXmpNsEXIF, "GPSImgDirection", &text, nullptr)) {
      if (xap.get(kXmpNsEXIF, "GPSImgDirectionRef", &reference, nullptr) && !reference.empty()) {
        text += " " + reference;
      }
      CXString value;
      value.setFromUTF8(text.c_str());
      setFieldString(info, g_fidGPSImageDirection, value);
    }
  }
  unsigned dateOnly = 0, timeOnly = 0;
  if ((date || time) && xap.getDateOnlyTimeOnly(kXmpNsEXIF, "GPSTimeStamp", &dateOnly, &timeOnly)) {
    if (date) info->setFieldIntegerValue(g_fidGPSDate, int(dateOnly));
    if (time) info->setFieldIntegerValue(g_fidGPSTime, int(timeOnly));
  }
}

void CXmpImport::readXMPMetaData(CMyMetaXAP& xap, IDataStream* stream, IAssetInformation* info) {
  if (!canSet(info, g_fidXMPMetaData)) return;
  xap.deleteProperty(kXmpNsXMP, "Thumbnails");
  xap.deleteProperty(kXmpNsXMP, "PageInfo");
  xap.deleteProperty(kVelmoraXMPNamespace, "OrvanMetadata");
  CXString packet;
  if (!xap.serializeToString(&packet)) {
    u64 size = 0;
    if (stream->getSize(&size) != kcomSuccess || size > kMaxRawPacket || stream->setPos(0) != kcomSuccess) return;
    std::string raw(size, '\0');
    if (stream->read(raw.data(), raw.size()) != kcomSuccess) return;
    packet.setFromUTF8(raw.c_str());
  }
  setFieldString(info, g_fidXMPMetaData, packet);
}
