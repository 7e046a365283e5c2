// The pack form of the parameters of a processor that converts pictures
// through the pixel converter: the processor's parameter text under 'Parm'
// and the converter's own parameters, a record pack, under 'PixC'. Both
// presentation processors keep their parameters so. Header-only, as the
// plug-ins compile it in.

#ifndef CONVERTER_PARAMETER_PACK_H
#define CONVERTER_PARAMETER_PACK_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IPackSDK.h"

inline constexpr u32 kConverterParameterTextKey = "Parm"_4cc;
inline constexpr u32 kConverterParameterPackKey = "PixC"_4cc;

// Puts `text` and, when there is one, the converter's pack into `pack`.
inline int putConverterParameterPack(IPack* pack, const CXString& text, IPackSDK* converter) {
  if (pack->putString(kConverterParameterTextKey, text) != kcomSuccess) return 0;
  if (!converter) return 1;
  CInterfacePtr<IPack> readable;
  if (converter->QueryInterface(IID_IPack, reinterpret_cast<void**>(&readable)) != kcomSuccess) return 0;
  return pack->putPack(kConverterParameterPackKey, readable) == kcomSuccess ? 1 : 0;
}

// Reads what putConverterParameterPack writes: *hasText 1 and the text
// when the pack holds one, the converter's pack in *converter with one
// reference (left null when there is none). 0 when a read fails or the
// converter's item is no record pack: a block of another kind would come
// out of getPack as a one-item pack that the converter cannot read as its
// parameters.
inline int readConverterParameterPack(IPack* pack, int* hasText, CXString* text, IPackSDK** converter) {
  if (pack->hasKey(kConverterParameterTextKey, hasText) != kcomSuccess ||
      (*hasText && pack->getString(kConverterParameterTextKey, text) != kcomSuccess)) {
    return 0;
  }
  int has = 0;
  if (pack->hasKey(kConverterParameterPackKey, &has) != kcomSuccess) return 0;
  if (!has) return 1;
  unsigned type = 0, size = 0;
  CInterfacePtr<IPack> nested;
  if (pack->getItemInfo(kConverterParameterPackKey, &type, &size) != kcomSuccess || type != "reco"_4cc ||
      pack->getPack(kConverterParameterPackKey, &nested) != kcomSuccess || !nested) {
    return 0;
  }
  return nested->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(converter)) == kcomSuccess ? 1 : 0;
}

#endif  // CONVERTER_PARAMETER_PACK_H
