// IOptions: a plug-in's (or an application environment's) view of its
// options in an asset-handling set, by option GUID. The options wrapper of
// the preferences (COptionsWrapper.h) answers it together with IOptions3,
// IOptions4, IOptions5, IOptionsWrapper and IOptionsInternal on one object.
// An option's GUID names the same option as its lower-case braced text
// does in IOptions5.
// The slot order is the interface's contract. Every operation returns a
// result code: 0 success, 0x80000001 not provided, 0x80000008 failure.
// Texts handed out are UTF-16, freed by the receiver.

#ifndef I_OPTIONS_H
#define I_OPTIONS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

// {DB76EFC1-6832-11D2-8F29-0000C0E166DC}
inline constexpr _GUID IID_IOptions = {0xDB76EFC1, 0x6832, 0x11D2, {0x8F, 0x29, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// The options that the asset stores read.
// Whether a folder walk hands out symbolic links (as their targets) instead
// of skipping them. {C50D5C39-68B5-11D2-8F2A-0000C0E166DC}
inline constexpr _GUID oidResolveLinks = {0xC50D5C39, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// Whether a folder category is first looked up by its name alone, directly
// under the root category. {C50D5C3D-68B5-11D2-8F2A-0000C0E166DC}
inline constexpr _GUID oidKeepCategoriesUnique = {
    0xC50D5C3D, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// The options that the cataloger asset tag reads for thumbnails: the
// longest side in pixels {C50D5C30-68B5-11D2-8F2A-0000C0E166DC}, whether
// to optimise the levels {C50D5C36-68B5-11D2-8F2A-0000C0E166DC}, and the
// high-quality bits for bitmaps (0), greyscale (1) and colour (2)
// {C50D5C32-68B5-11D2-8F2A-0000C0E166DC}.
inline constexpr _GUID oidThumbnailSize = {
    0xC50D5C30, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
inline constexpr _GUID oidOptimizeThumbnail = {
    0xC50D5C36, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
inline constexpr _GUID oidHiThumbQual = {
    0xC50D5C32, 0x68B5, 0x11D2, {0x8F, 0x2A, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

// Non-zero: the assets a cataloged document refers to that the catalog
// does not hold yet are cataloged too. {62B2CBE5-E3D3-49E9-8E81-F4A7DDF39CBD}
inline constexpr _GUID oidCatalogMissingReferencedAssets = {
    0x62B2CBE5, 0xE3D3, 0x49E9, {0x8E, 0x81, 0xF4, 0xA7, 0xDD, 0xF3, 0x9C, 0xBD}};

class IOptions : public IUnknown {
 public:
  virtual tResultCode getOptionIntegerValue(_GUID option, int* value) = 0;
  virtual tResultCode getOptionStringValue(_GUID option, unsigned short** value) = 0;
  virtual tResultCode getOptionBinaryValueSize(_GUID option, unsigned int* size) = 0;
  virtual tResultCode getOptionBinaryValue(_GUID option, void* buffer, unsigned int bufferSize,
                                           unsigned int* size) = 0;
  virtual tResultCode setOptionIntegerValue(_GUID option, int value) = 0;
  virtual tResultCode setOptionStringValue(_GUID option, unsigned short* value) = 0;
  virtual tResultCode setOptionBinaryValue(_GUID option, void* data, unsigned int size) = 0;
  virtual tResultCode optionHasValue(_GUID option, int* has) = 0;

 protected:
  ~IOptions() = default;
};

#endif  // I_OPTIONS_H
