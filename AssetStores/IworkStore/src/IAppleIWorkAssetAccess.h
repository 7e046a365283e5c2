// The interfaces of the assets inside an iWork document: a page (a Keynote
// slide or a Numbers sheet) and a media file (an image, movie or sound
// held in the package). The page and media stores hand them out through
// their parser (AppleIWorkAssetParser.h); the filter reads a page's
// properties through IAppleIWorkPageAssetAccess, and the references find
// pages and media again through both.

#ifndef IWORK_STORE_I_APPLE_IWORK_ASSET_ACCESS_H
#define IWORK_STORE_I_APPLE_IWORK_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CiWorkProperties;

// The kind of a media file.
typedef unsigned int tIWorkMediaType;
enum : tIWorkMediaType { kiWorkMediaNone = 0, kiWorkMediaImage = 1, kiWorkMediaMovie = 2, kiWorkMediaSoundtrack = 3 };

// {21E8722B-DD99-4D7C-A7B3-9782B9A473A3}
inline constexpr _GUID IID_IAppleIWorkMediaAssetAccess = {
    0x21E8722B, 0xDD99, 0x4D7C, {0xA7, 0xB3, 0x97, 0x82, 0xB9, 0xA4, 0x73, 0xA3}};
// {935F9932-CC55-45B0-BE96-83E0F49539A7}
inline constexpr _GUID IID_IAppleIWorkPageAssetAccess = {
    0x935F9932, 0xCC55, 0x45B0, {0xBE, 0x96, 0x83, 0xE0, 0xF4, 0x95, 0x39, 0xA7}};

class IAppleIWorkMediaAssetAccess : public IUnknown {
 public:
  // The media's number within the parse that found it. 0x80000008 for null.
  virtual tResultCode getObjectID(unsigned int* out) = 0;
  virtual tResultCode getMediaType(tIWorkMediaType* out) = 0;

 protected:
  ~IAppleIWorkMediaAssetAccess() = default;
};

class IAppleIWorkPageAssetAccess : public IUnknown {
 public:
  // The 0-based page index. 0x80000008 for null.
  virtual tResultCode getIndex(unsigned int* out) = 0;
  // The page's one-page property set (the page is its page 0);
  // 0x80000008 for null or when it cannot be copied.
  virtual tResultCode getProperties(CiWorkProperties* out) = 0;

 protected:
  ~IAppleIWorkPageAssetAccess() = default;
};

#endif  // IWORK_STORE_I_APPLE_IWORK_ASSET_ACCESS_H
