// CPowerPointProcParams: the settings of one run of the PowerPoint
// processor (which presentation to build, which sources it takes, where
// picture files go and how pictures sit on image slides), read from and
// written to a parameter string and a parameter pack ('Parm' for the string,
// 'PixC' for the pixel converter's own pack).
//
// The string form is this processor's own: flags are bare words (a flag
// takes no value, so "PPT=0" sets PPT), text values may be quoted, a key
// ends at "=" or at a blank, and the pixel converter's text is carried in
// braces.

#ifndef PPT_STORE_POWER_POINT_PROC_PARAMS_H
#define PPT_STORE_POWER_POINT_PROC_PARAMS_H

#include <cstdint>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "OrvanTypes.h"

class CPowerPointProcParams {
 public:
  // Units of the margins.
  enum : u8 { kUnitPercent = 0, kUnitCentimetre = 1, kUnitInch = 3 };
  // Where picture files go.
  enum : int8_t { kInsertTemporary = 0, kInsertContainer = 1, kInsertMediaFolder = 2 };

  CPowerPointProcParams() { reset(); }
  // Copies every field; the pixel converter's pack is shared.
  CPowerPointProcParams(const CPowerPointProcParams&) = default;
  virtual CPowerPointProcParams& operator=(const CPowerPointProcParams&) = default;
  virtual ~CPowerPointProcParams() = default;

  // Texts empty, flags 0 but scale down 1, numbers and unit 0, no pack.
  virtual void reset();
  // Empties `out`, then writes the items that differ from "off" in the
  // fixed order of the written form. 1, or 0 for a null out.
  virtual int getAsString(CXString* out) const;
  // The same as a new UTF-16 copy that the caller frees with
  // uStringDispose: 1, or 0.
  virtual int getAsUString(unsigned short** out) const;
  // Resets, turns scale down off (a string that does not name it means
  // off), then reads every item. With `adjust`, insert mode 2 without a
  // folder name to use becomes 1. 1, or 0 when a number item held no
  // number (the other items still apply).
  virtual int initFromString(const CXString& text, int adjust);
  // The string into 'Parm', a held converter pack into 'PixC'. A null pack
  // gives 1; 0 when a step fails.
  virtual int saveToPackSDK(IPackSDK* pack) const;
  virtual int saveToPack(IPack* pack) const;
  // Resets, then reads 'Parm' (as a string) and 'PixC' (as the converter's
  // pack) where the pack has them. A null pack gives 1 with the defaults;
  // 0 when a present item cannot be read.
  virtual int initFromPackSDK(IPackSDK* pack, int adjust);
  virtual int initFromPack(IPack* pack, int adjust);

  // A number with an optional unit suffix: "%" (percent), "in" (inch) or
  // "cm" (centimetre), ignoring case; without one the unit is percent.
  // `unit` may be null. 1, or 0 when the text holds no digit or `number`
  // is null.
  static int extractSizeFromString(const CXString& text, double* number, u8* unit);

  CXString m_fileName;
  u32 m_acceptPresentations;
  u32 m_firstPage;
  u32 m_retainDesign;
  CXString m_mediaFolder;
  u32 m_mediaFolderWithName;
  int8_t m_insertMode;
  u32 m_scaleDown;
  u32 m_scaleUp;
  u32 m_preprocessPictures;
  CXString m_pixelConverterText;
  CInterfacePtr<IPackSDK> m_pixelConverterPack;
  int8_t m_horizontalPlacement;
  int8_t m_verticalPlacement;
  double m_marginLeft;
  double m_marginRight;
  double m_marginTop;
  double m_marginBottom;
  u8 m_marginUnit;

 private:
  int readItem(const CXString& text, u32* at);
};

#endif  // PPT_STORE_POWER_POINT_PROC_PARAMS_H
