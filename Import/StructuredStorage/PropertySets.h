// The property sets this library reads: their format identifiers (FMTIDs)
// and the names of the streams that hold them. The user-defined properties
// live in the second section of the document-summary stream.

#ifndef PROPERTY_SETS_H
#define PROPERTY_SETS_H

#include "CXString.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

// {F29F85E0-4FF9-1068-AB91-08002B27B3D9}
inline constexpr _GUID SST_FMTID_SummaryInformation = {
    0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
// {D5CDD502-2E9C-101B-9397-08002B2CF9AE}
inline constexpr _GUID SST_FMTID_DocSummaryInformation = {
    0xD5CDD502, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};
// {D5CDD505-2E9C-101B-9397-08002B2CF9AE}
inline constexpr _GUID SST_FMTID_UserDefinedProperties = {
    0xD5CDD505, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};
// {56616400-C154-11CE-8553-00AA00A1F95B}
inline constexpr _GUID SST_FMTID_ImageContentsProperties = {
    0x56616400, 0xC154, 0x11CE, {0x85, 0x53, 0x00, 0xAA, 0x00, 0xA1, 0xF9, 0x5B}};
// {56616F00-C154-11CE-8553-00AA00A1F95B}
inline constexpr _GUID SST_FMTID_GlobalInfoProperties = {
    0x56616F00, 0xC154, 0x11CE, {0x85, 0x53, 0x00, 0xAA, 0x00, 0xA1, 0xF9, 0x5B}};

struct tSST_PropertySet {
  const _GUID* fmtid;
  // U+0005 followed by the set's name, zero-terminated.
  const char16_t* streamName;
};

// The five sets, searched in this order.
extern const tSST_PropertySet g_supportedPropertySets[5];

// The stream name of the set `fmtid`: 1, or 0 for a set not in the table.
int fmtidToPropertySetName(const _GUID& fmtid, CXString* name);
// The FMTID of the first set whose stream name equals `name` exactly (so
// the document-summary stream gives the document-summary set): 1, or 0.
int propertySetNameToFmtid(const CXString& name, _GUID* fmtid);

#endif  // PROPERTY_SETS_H
