#include "utlMacTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CXString.h"
#include "runtime/utlTypeMap.h"

namespace {

TEST(MacTypes, MimeTypeFirstThenExtensionFirstRowWins) {
  const struct {
    const char* mime;
    const char* extension;
    const char* type;
    const char* creator;
  } cases[] = {
      {"", "JPG", "JPEG", "8BIM"},
      {"image/png", "tif", "PNGf", "ogle"},  // the MIME type decides
      {"", "png", "PNG ", "8BIM"},           // the first png row
      {"", "xls", "XLS ", "XCEL"},           // the first of five
      {"", "doc", "WDBN", "MSWD"},           // the first of three
      {"", "zip", "ZIP ", "ZIP "},           // trailing blanks kept
      {"application/applefile", "", "BINA", "TIGR"},
      {"Text/HTML", "", "TEXT", "MSIE"},
      {"", "hqx", "????", "SITx"},
      {"", "669", "6669", "SNPL"},
      {"", "zoo", "Zoo ", "Booz"},
      {"", "qxd", "XDOC", "XPR3"},
      {"", "ttf", "sfnt", "movr"},
      {"application/unknown", "mov", "MooV", "TVOD"},  // an unknown MIME type falls back
  };
  for (const auto& c : cases) {
    CXString type("unchanged"), creator("unchanged");
    ASSERT_EQ(1, utlGetMacTypeAndCreator(CXString(c.mime), CXString(c.extension), &type, &creator))
        << c.mime << " " << c.extension;
    EXPECT_EQ(c.type, std::string(type.getCharBuf())) << c.extension;
    EXPECT_EQ(c.creator, std::string(creator.getCharBuf())) << c.extension;
  }
}

TEST(MacTypes, NothingFoundLeavesTheTexts) {
  CXString type("t"), creator("c");
  EXPECT_EQ(0, utlGetMacTypeAndCreator(CXString("x-unknown/none"), CXString("xyz"), &type, &creator));
  EXPECT_EQ(0, utlGetMacTypeAndCreator(CXString(""), CXString(""), &type, &creator));
  EXPECT_EQ(0, utlGetMacTypeAndCreator(CXString(""), CXString(".jpg"), &type, &creator));
  EXPECT_EQ("t", std::string(type.getCharBuf()));
  EXPECT_EQ("c", std::string(creator.getCharBuf()));
}

// The keys of the table, each listed once in the order of its first row.
std::vector<std::string> firstAppearances(const char* tTypeMapEntry::*column) {
  std::vector<std::string> keys;
  for (const tTypeMapEntry& row : g_TypeMap) {
    if (row.*column && std::find(keys.begin(), keys.end(), row.*column) == keys.end()) keys.push_back(row.*column);
  }
  return keys;
}

TEST(MacTypes, TheTableHoldsItsKeysInOrder) {
  size_t withoutExtension = 0, withoutMime = 0;
  for (const tTypeMapEntry& row : g_TypeMap) {
    withoutExtension += row.extension == nullptr;
    withoutMime += row.mimeType == nullptr;
    EXPECT_EQ(4u, strlen(row.type));
    EXPECT_EQ(4u, strlen(row.creator));
  }
  EXPECT_EQ(1u, withoutExtension);
  EXPECT_EQ(144u, withoutMime);

  const std::vector<std::string> extensions = {
      "669",   "aif",  "aifc",  "aiff", "al",   "arr",   "8svx", "svx",   "iff",    "lbm",   "ilbm", "med", "8med",
      "ani",   "pcs",  "image", "pkg",  "arj",  "ascii", "text", "txt",   "pc1",    "pc2",   "pc3",  "pi1", "pi2",
      "pi3",   "ic1",  "ic2",   "ic3",  "neo",  "spc",   "pac",  "tny",   "snd",    "au",    "ul",   "avi", "bst",
      "hqx",   "cpp",  "cvs",   "scg",  "sci",  "scp",   "scr",  "scu",   "cpt",    "taz",   "cgm",  "p7m", "dbf",
      "vff",   "cer",  "crt",   "p7c",  "p7s",  "dl",    "cut",  "dv",    "vob",    "evy",   "xlc",  "dqy", "xlm",
      "xlt",   "iqy",  "xls",   "xlw",  "xm",   "fm",    "fp3",  "art",   "flc",    "fli",   "fit",  "fts", "fdf",
      "mif",   "img",  "gem",   "gif",  "gl",   "gz",    "tgz",  "grp",   "hpgl",   "plt",   "html", "ief", "sf",
      "class", "jfif", "jpe",   "jpeg", "jpg",  "p12",   "lha",  "lzh",   "wks",    "wk1",   "bin",  "mac", "pntg",
      "pnt",   "mw",   "mwii",  "msp",  "vfv",  "kar",   "mid",  "midi",  "smf",    "ml",    "mod",  "nst", "mp3",
      "m1a",   "m1s",  "mp2",   "mpa",  "mpeg", "mpg",   "mpm",  "m15",   "m1v",    "m75",   "mpv",  "bat", "com",
      "exe",   "scc",  "mtm",   "nsl",  "obj",  "oda",   "okt",  "otf",   "bga",    "vga",   "out",  "ovl", "pit",
      "pm3",   "pm4",  "pt4",   "pm5",  "pt5",  "arc",   "pcx",  "zip",   "pgp",    "psd",   "pct",  "pic", "pict",
      "pxr",   "png",  "pbm",   "pdf",  "pgm",  "ppm",   "ps",   "eps",   "epsf",   "ppt",   "pps",  "pot", "pwz",
      "shp",   "pf",   "wve",   "qdv",  "qcp",  "qxd",   "qxt",  "qif",   "moov",   "movie", "mov",  "qt",  "raw",
      "rts",   "rtsp", "ra",    "ram",  "rm",   "rpl",   "rsc",  "rsrc",  "rtx",    "rtf",   "rif",  "rle", "ct",
      "s3m",   "sea",  "sdp",   "bw",   "rgb",  "rgba",  "sgi",  "dcr",   "dir",    "swf",   "smi",  "six", "dcx",
      "sd2",   "hcom", "sup",   "sit",  "sr",   "sun",   "sylk", "targa", "tga",    "texi",  "dvi",  "me",  "tif",
      "tiff",  "jfx",  "ttf",   "ttc",  "bar",  "z",     "shar", "tar",   "binary", "url",   "uue",  "voc", "wav",
      "bmp",   "clp",  "dll",   "icn",  "ico",  "ini",   "wmf",  "doc",   "dot",    "wiz",   "wpg",  "wpm", "wp4",
      "w51",   "wp",   "wp5",   "wp6",  "xbm",  "x10",   "x11",  "xwd",   "xpm",    "zoo",
  };
  EXPECT_EQ(extensions, firstAppearances(&tTypeMapEntry::extension));

  const std::vector<std::string> mimeTypes = {
      "audio/aiff",
      "application/applefile",
      "text/plain",
      "audio/basic",
      "video/x-msvideo",
      "application/mac-binhex40",
      "application/x-compress",
      "application/vnd.ms-excel",
      "video/flc",
      "image/x-fits",
      "application/vnd.fdf",
      "application/x-framemaker",
      "image/gif",
      "application/x-gzip",
      "text/html",
      "image/ief",
      "image/jpeg",
      "application/macbinary",
      "image/x-macpaint",
      "application/macwriteii",
      "video/msvideo",
      "video/avi",
      "audio/mid",
      "audio/x-midi",
      "audio/midi",
      "audio/mpeg",
      "audio/x-mpeg",
      "application/oda",
      "application/zip",
      "application/pgp-keys",
      "image/x-photoshop",
      "image/pict",
      "image/x-pict",
      "image/x-png",
      "image/x-portable-bitmap",
      "image/x-pbm",
      "application/pdf",
      "image/x-portable-graymap",
      "image/x-pgm",
      "image/x-portable-pixmap",
      "image/x-ppm",
      "image/png",
      "application/postscript",
      "application/vnd.ms-powerpoint",
      "audio/vnd.qcelp",
      "image/x-quicktime",
      "video/quicktime",
      "application/x-rtsp",
      "audio/x-pn-realaudio",
      "text/richtext",
      "application/rtf",
      "application/sdp",
      "image/x-sgi",
      "application/x-director",
      "application/x-shockwave-flash",
      "application/x-stuffit",
      "image/x-targa",
      "application/x-dvi",
      "image/tiff",
      "image/x-tiff",
      "application/x-shar",
      "application/x-tar",
      "application/octet-stream",
      "message/external-body",
      "application/uue",
      "audio/wav",
      "audio/x-wav",
      "image/x-bmp",
      "application/msword",
      "application/wordperfect5.1",
      "image/x-xbitmap",
      "image/x-xbm",
      "image/x-xwd",
      "image/x-xpixmap",
      "image/x-xpm",
  };
  EXPECT_EQ(mimeTypes, firstAppearances(&tTypeMapEntry::mimeType));
}

}  // namespace
