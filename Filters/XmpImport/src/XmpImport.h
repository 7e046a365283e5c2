// CXmpImport: the filter of XMP packets (the XmpImport plug-in), for side-car
// files and for the packets other filters cut out of their files and hand
// over as a data stream. Reading turns the properties of the map
// (XmpMaps.h), a few structures and the administrator's custom map
// (XmpCustomFields.h) into field values and keeps the packet itself;
// writing puts the values of the writable map entries back into the
// packet; previews are the packet's JPEG thumbnails.
//
// Every call parses its own packet through a CMyMetaXAP, whose process-wide
// lock makes the XMP work of all calls run one at a time.

#ifndef XMP_IMPORT_H
#define XMP_IMPORT_H

#include <utility>
#include <vector>

#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "FilterModule.h"

class CMyMetaXAP;
class IAssetAccess;
class IAssetInformation;
class IDataStream;
struct tXmpMapEntry;
struct tXmpMapRow;

class CXmpImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CXmpImport)
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CXmpImport();

  // 0x80000008, touching no field, when the stream does not open or holds
  // no XMP; 0 with only the file format set when the packet does not parse;
  // else 0, or 0x80000008 when a string-enumeration value was refused.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // The first JPEG thumbnail of xmp:Thumbnails, else of xmp:PageInfo, as an
  // IID_IPixmap with one reference; 0x80000001 for any other interface.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;
  // Writes the values of the map entries the catalog may change (not the
  // camera's make and model, its EXIF exposure values or the aux and raw
  // settings) and the derived-from IDs into the asset's packet, and
  // replaces the stream with the new packet (writable, 4096 bytes of
  // padding). A field the information knows (IAssetInformation2) but that
  // holds no value removes its property. 0 when the packet was changed and
  // written; 0x80000008, the stream untouched, when nothing was to change,
  // the stream holds no packet that parses, reading a value or writing a
  // text fails, or the new packet cannot be made; 0x80000008 too when the
  // stream refuses the new packet.
  tResultCode writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) override;
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // The urgency, label and rating values are named by the module's own
  // strings, in the texts the asset tag matches against a catalog's
  // enumeration: the number for urgency and rating, the colour's decimal
  // number for a label, as new catalogs name their standard labels.
  tResultCode getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                    unsigned short** name, int* found) override;
  tResultCode getIndSupportedFormatPriority(unsigned index, int* priority) override;
  tResultCode showAboutDialog() override;

  // 1 when the stream starts "<?xml" or "<?xpacket" and the packet
  // wrapper's identifier begins within the next 2048 bytes, or when it
  // starts "<x:xmpmeta".
  static int quickTest(IDataStream* stream);

 protected:
  ~CXmpImport() override = default;

 private:
  // Opens the asset's data stream in `mode` (IAssetAccess::getDataStream)
  // and parses its packet into `xap`; 0 when the stream does not open or
  // fails the quick test, -1 when it does not parse.
  int openPacket(IAssetAccess* asset, int mode, CMyMetaXAP* xap, IDataStream** stream);
  void readTypedEntry(CMyMetaXAP& xap, const tXmpMapEntry& entry, unsigned type, IAssetInformation* info);
  // The texts one read found for the rows of text entries: several fields
  // share their rows (XmpMaps.cpp) and would read them alike.
  using tRowTexts = std::vector<std::pair<const tXmpMapRow*, CXString>>;
  void readStringEntry(CMyMetaXAP& xap, const tXmpMapEntry& entry, IAssetInformation* info, tRowTexts* texts);
  void readRealEntry(CMyMetaXAP& xap, const tXmpMapEntry& entry, IAssetInformation* info);
  int readStringEnumEntry(CMyMetaXAP& xap, const tXmpMapEntry& entry, IAssetInformation* info);
  void readFlashModeField(CMyMetaXAP& xap, IAssetInformation* info);
  void readDerivedFromFields(CMyMetaXAP& xap, IAssetInformation* info);
  void readColorFields(CMyMetaXAP& xap, IAssetInformation* info);
  void readFonts(CMyMetaXAP& xap, IAssetInformation* info);
  void readGPSFields(CMyMetaXAP& xap, IAssetInformation* info);
  void readXMPMetaData(CMyMetaXAP& xap, IDataStream* stream, IAssetInformation* info);
  // exempi's complaints of the read as read problems of the record: one
  // for a packet it could not parse (`parsed` false), else one for each
  // distinct complaint about a value it stepped over.
  void reportComplaints(const CMyMetaXAP& xap, bool parsed, IAssetInformation* info);
  // Writes the writable map entries; 0 when reading a value or writing a
  // text, list or date failed. *changed tells whether the packet changed.
  int writeMapEntries(CMyMetaXAP& xap, IAssetInformation* info, bool* changed);
  int writeEntryValue(CMyMetaXAP& xap, const tXmpMapEntry& entry, IAssetInformation* info);
  // Whether a derived-from ID was written.
  bool writeDerivedFromFields(CMyMetaXAP& xap, IAssetInformation* info);
  CXString moduleString(unsigned stringID);

  // The field type of each map entry, in the map's order (kNoFieldType for
  // a field the filter does not describe): the module's field table never
  // changes.
  static constexpr unsigned kNoFieldType = ~0u;
  std::vector<unsigned> m_mapFieldTypes;
};

#endif  // XMP_IMPORT_H
