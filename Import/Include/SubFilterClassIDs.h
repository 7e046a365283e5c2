// The class IDs by which filters call other filters as sub-filters
// (CFilterModule::callSubFilter, FilterModule.h) to read and write the
// metadata blocks embedded in their files.

#ifndef SUB_FILTER_CLASS_IDS_H
#define SUB_FILTER_CLASS_IDS_H

#include "OrvanGUID.h"

// {258F9CA0-901B-11D2-8E1D-008048FDADA5}: IPTC records.
inline constexpr _GUID CLSID_IPTCFilter = {
    0x258F9CA0, 0x901B, 0x11D2, {0x8E, 0x1D, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// {814B7531-E7F0-11D5-B5E2-0050BAEBA6C7}: XMP packets.
inline constexpr _GUID CLSID_XMPFilter = {0x814B7531, 0xE7F0, 0x11D5, {0xB5, 0xE2, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {C8581BE6-9CD8-484F-BED1-2D7D94EE3A2F}: EXIF data.
inline constexpr _GUID CLSID_EXIFFilter = {
    0xC8581BE6, 0x9CD8, 0x484F, {0xBE, 0xD1, 0x2D, 0x7D, 0x94, 0xEE, 0x3A, 0x2F}};
// {BF25E611-C910-11D3-8FED-0080AD80C556}: TIFF data, as camera and
// Photoshop files embed them.
inline constexpr _GUID CLSID_TiffImport = {
    0xBF25E611, 0xC910, 0x11D3, {0x8F, 0xED, 0x00, 0x80, 0xAD, 0x80, 0xC5, 0x56}};

#endif  // SUB_FILTER_CLASS_IDS_H
