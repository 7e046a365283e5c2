// The fixed bytes of the tab-separated exchange files that the writers and
// the readers share: banners, directives and the stand-ins of the control
// bytes inside a token (doc/exchange-format.md).

#ifndef VELMORA_CLASSES_EXCHANGE_FORMAT_H
#define VELMORA_CLASSES_EXCHANGE_FORMAT_H

#include "FourCharCode.h"

namespace exchange {

// Banners by kind; the version 3 ones announce string lists as packs.
inline constexpr char kRecordBannerV3[] = "v7.5.3 Orvan(r) Velmora(r) Record Export";
inline constexpr char kRecordBannerV1[] = "v5.0 Orvan(r) Velmora(r) Record Export";
inline constexpr char kKeywordBannerV3[] = "v7.5.3 Orvan(r) Velmora(r) Keyword Export";
inline constexpr char kKeywordBannerV2[] = "v6.0 Orvan(r) Velmora(r) Keyword Export";
inline constexpr char kKeywordBannerV1[] = "v5.0 Orvan(r) Velmora(r) Keyword Export";

inline constexpr char kUTF8Directive[] = "%UTF-8";
inline constexpr char kFieldNamesDirective[] = "%Fieldnames";
inline constexpr char kFieldUIDsDirective[] = "%FieldUIDs";
inline constexpr char kDataDirective[] = "%Data";

inline constexpr char kTokenEnd = '\t';
inline constexpr char kLineEnd = '\r';
// A token cannot hold the separators themselves, so the text's TAB, CR and
// LF travel as these three bytes.
inline constexpr char kEscapedTab = 0x1D;
inline constexpr char kEscapedCR = 0x1E;
inline constexpr char kEscapedLF = 0x1F;

// Version 3 writes the values of string lists as list packs, versions 1 and
// 2 as display texts.
inline constexpr int kPackedStringListVersion = 3;

// The readers' errors: a file that breaks the format, and a banner of the
// other kind or none known.
inline constexpr int kMalformedFile = 51103;
inline constexpr int kWrongBanner = 32827;
// A record import could not copy a record's asset to the catalog's central
// asset location.
inline constexpr int kAssetNotCopied = 46071;
// A keyword import took categories of the names it read from elsewhere in
// a tree whose names are unique.
inline constexpr int kNamesReused = 52011;

// The record of a version-3 string-list pack holds the value's name here.
inline constexpr u32 kStringListNameKey = "FVal"_4cc;

}  // namespace exchange

#endif  // VELMORA_CLASSES_EXCHANGE_FORMAT_H
