// CMetadataPackUtils: moving field values between metadata packs and the
// asset information of a catalog. A metadata pack is a record pack; its
// field-level unit is the record entry, whose 'Flds' list holds one field
// entry (a record pack) per field:
//
//   'FID '  GUID    the field's identifier
//   'FNam'  string  the field's name in the writer's default language
//   'FTyp'  long    the field type code (CFieldDefinition.h)
//   'FVal'  by type string 'UChr'/'text' (0), 'Bool' (1), 'Long' (2, 4 as
//                   the unsigned date value), 'Dble' (3), 'Byte' (5, 6, 8),
//                   'Long' enumeration ID or a string naming the value (7),
//                   'Lo64', or a 'Long' taken sign-extended (9)
//
// The fields an asset information offers come from its IFieldSupport;
// names are compared exactly, never folding case. Compiled into every
// deliverable that reads such packs (the XMP filter's custom field map,
// and the metadata bridges), each its own hidden copy. No data members;
// every operation returns 1 for success and 0 for failure.

#ifndef C_METADATA_PACK_UTILS_H
#define C_METADATA_PACK_UTILS_H

#include "OrvanGUID.h"

class CXString;
class IAssetInformation;
class IPack;

class CMetadataPackUtils {
 public:
  CMetadataPackUtils() = default;
  virtual ~CMetadataPackUtils() = default;
  CMetadataPackUtils(const CMetadataPackUtils&) = delete;
  CMetadataPackUtils& operator=(const CMetadataPackUtils&) = delete;

  // The first field of the information's field support whose GUID is
  // *field or, when `name` is given and not empty, whose name equals it in
  // the module's default language, else in language 0, else in an
  // installed language (in ascending ID order). On a match *field becomes
  // the field's GUID and *type (when given) its type; a failing type query
  // fails. 0 when no field matches.
  int getRecordFieldInfo(IAssetInformation* information, _GUID* field, CXString* name, unsigned* type);

  // Sets the values of the field entries of `record`'s 'Flds' into the
  // information: for each field of its field support that it can set (in
  // the support's order), the first entry whose 'FID ' is the field's
  // GUID, else the first whose 'FNam' is its name in the module's default
  // language, read by the type the field support gives (not 'FTyp').
  // Entries lacking 'FID ' or 'FNam' are passed over for that comparison.
  // Fails without a field support or 'Flds', on a failing call, and on an
  // entry whose 'FVal' is missing or of another item type; the values set
  // before stay.
  int readRecordFieldValues(IPack* record, IAssetInformation* information);

  // Sets the 'FVal' of `entry` as a value of `type` into `field`; types 10
  // and above are passed over (1).
  int readFieldMetadata(IPack* entry, const _GUID& field, unsigned type, IAssetInformation* information);
};

#endif  // C_METADATA_PACK_UTILS_H
