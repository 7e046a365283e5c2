// CTmpFileHandling: the temporary files in which the video readers leave
// what they extract from a container (an essence, an elementary stream, a
// sound track) for a decoder to read, kept as a cache that any reader of
// the machine finds again:
//
// - by content: an extracted file's final name is made of the hash code of
//   its bytes and its length ("<8 hex digits><16 hex digits>.<ext>"); a
//   caller may keep the pair (tTmpFileSettings) and find the file by it;
// - by source: a reference file named after a fingerprint of the source
//   video ("<14 hex digits><16 hex digits>.tmp") holds the extracted file's
//   name, every byte inverted.
//
// The files lie in a folder only the process's user can enter: the
// asset-store manager's temporary folder when it is so, else a folder of
// the user's own inside it ("VlmVideo-<user ID>", created with mode 0700).
// A file found there is accepted only when it is a regular file of the
// process's user that nobody else may write, of the stated size and with
// first bytes that fit its extension; anything else is passed over and
// extracted again, so nobody can plant the data another user's video shows.
//
// All operations are static and answer 1 or 0; nothing is reported to the
// error channel. A failed operation leaves its CTempFileInfo as it was,
// except that a failed extraction has deleted its new file.

#ifndef IMPORT_VIDEO_TMP_FILE_HANDLING_H
#define IMPORT_VIDEO_TMP_FILE_HANDLING_H

#include <functional>

#include "CXString.h"
#include "EmptyDataStream.h"
#include "IAssetStoreMgr.h"
#include "OrvanTypes.h"
#include "TempFileInfo.h"

class IDataStream;

class CTmpFileHandling {
 public:
  // Writes the extracted data into `stream`, folding every byte written
  // into `*hash` (which starts at 1, see hash) and counting them in
  // `*length`; 1 on success.
  typedef std::function<int(IDataStream* stream, u32* hash, u64* length)> tExtractionWriter;

  // The value a reference-file name carries no extra value for.
  static constexpr u64 kNoExtraValue = ~u64(0);
  // The start value of every hash code.
  static constexpr u32 kHashStart = 1;

  // ---- Names and codes
  // Folds `length` bytes into `*code`.
  static int hash(const u8* data, u64 length, u32* code);
  // `value` as exactly `bits` / 4 upper-case hexadecimal digits; fails
  // unless `bits` is a multiple of 4 from 4 to 64 and `value` fits.
  static int buildHexStringFromInt(u64 value, u32 bits, CXString* out);
  // The final name of an extracted file.
  static int buildTempFileName(u32 hash, const u64& length, const char* ext, CXString* out);
  // `count` (1 to 16) hexadecimal digits of either case.
  static int getValueFromHexString(const char* text, u32 count, u64* out);
  // The hash code and length of a final name of one of the known
  // extensions and of the length that extension gives.
  static int getFileInfoFromName(CXString name, u32* hash, u64* length);
  static int getIntFromHex(char ch, u8* out);
  // "0" to "9", "A" to "F"; "x" above 15.
  static char getHexChar(u8 nibble);
  // Encloses a text holding a space in double quotation marks.
  static void addIntroductionCharactersIfNecessary(CXString& text);
  // The asset's original name when it has one, else its name in its
  // container.
  static int getAssetName(IAssetAccess* access, CXString* out);
  // Whether that name ends with `suffix` (".mxf"), in any case.
  static int nameEndsWith(IAssetAccess* access, const char* suffix);

  // ---- Files in the cache folder
  // A new, empty file "VlmVideo.<ext>" (numbered when the name is taken),
  // a plain file of the POSIX file store that only the user may write.
  static int createTempFileAssetAccess(IAssetStoreMgr* mgr, const char* ext, IAssetAccess** out);
  // The final file named by `info`'s hash code and length, when it is
  // acceptable (see above); stored in `info`.
  static int findTempFileAssetAccess(IAssetStoreMgr* mgr, CTempFileInfo* info, const char* ext);
  // The reference-file name of `source`, with `value` unless it is
  // kNoExtraValue.
  static int buildReferenceFileName(IAssetAccess* source, u64 value, CXString* out);
  // Writes the inverted final name of `info`'s file into `reference`.
  static int writeFileNameInReferenceFile(IAssetAccess* reference, const char* ext, CTempFileInfo* info);
  // The name a reference file of 27 to 29 bytes holds.
  static int readFileNameInReferenceFile(IAssetAccess* reference, CXString* out);
  // The name held by `bytes`, as read from a reference file: 27 to 29 bytes
  // that invert to hexadecimal digits, a dot and an extension.
  static int readFileNameFromReferenceBytes(const u8* bytes, u64 count, CXString* out);
  // Creates the reference file `name` for the file `info` describes.
  static int createReferenceFileAssetAccess(IAssetStoreMgr* mgr, const char* ext, CXString name, CTempFileInfo* info);
  // Finds the reference file of `source` (its name in `name`, whether it
  // exists in `referenceFound`) and through it the extracted file of the
  // extension `ext`, stored in `info`.
  static int findReferenceFileAndTmpAssetAccess(IAssetStoreMgr* mgr, IAssetAccess* source, CTempFileInfo* info,
                                                u64 value, const char* ext, CXString* name, int* referenceFound);
  // Renames `info`'s file to its final name.
  static int renameTempFileAsset(CTempFileInfo* info);

  // ---- The extraction protocol every writer of an extracted file follows:
  // the file `kept` names (when given and known), else the file the
  // reference file of `source` names, else a new file written by `writer`,
  // recorded in a reference file and renamed to its final name unless a
  // twin of it appeared meanwhile (then the twin is kept and the new file
  // deleted). On success `info` describes the file and `kept` (when given)
  // holds its hash code and length.
  static int extract(IAssetStoreMgr* mgr, IAssetAccess* source, const char* ext, tTmpFileSettings* kept,
                     CTempFileInfo* info, const tExtractionWriter& writer);
};

#endif  // IMPORT_VIDEO_TMP_FILE_HANDLING_H
