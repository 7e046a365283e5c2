// The header names of a DCS 1.0 set (DcsPlateHeader.h), read line by line
// with the EPS header parser's line reader and string parser
// (flt_PostScript.h), which deliver lines of at most 255 bytes.

#include "DcsPlateHeader.h"

#include <cstring>

#include "IAssetAccess.h"
#include "flt_PostScript.h"

namespace {

constexpr tResultCode kNotPostScript = tResultCode(0x80000008);

struct tPlateComment {
  const char* prefix;  // behind the line's first "%"
  int plate;           // -1: the title
};

const tPlateComment kPlateComments[] = {
    {"%Title:", -1},          {"%CyanPlate:", kdcsCyan},          {"%MagentaPlate:", kdcsMagenta},
    {"%YellowPlate:", kdcsYellow}, {"%BlackPlate:", kdcsBlack},    {"LINOCyanPlate:", kdcsCyan},
    {"LINOMagentaPlate:", kdcsMagenta}, {"LINOYellowPlate:", kdcsYellow}, {"LINOBlackPlate:", kdcsBlack},
};

const struct {
  const char* colour;
  unsigned plate;
} kPlateColours[] = {
    {"Cyan", kdcsCyan}, {"Magenta", kdcsMagenta}, {"Red", kdcsMagenta}, {"Yellow", kdcsYellow}, {"Black", kdcsBlack},
};

std::string textOf(const u8* line) { return std::string(reinterpret_cast<const char*>(line + 1), line[0]); }

// The value of a name comment: blanks removed, then only what follows its
// last ":" (the last component of a classic Macintosh path).
std::string lastPathComponent(u8* line) {
  CPSData::deleteBlanks(line);
  const std::string value = textOf(line);
  const size_t colon = value.rfind(':');
  return colon == std::string::npos ? value : value.substr(colon + 1);
}

// "%%PlateFile: (colour) EPS Local name": the name of a plate kept beside
// the main file. Other forms (a DCS 2.0 plate inside the file) give none.
void readPlateFile(u8* line, tDcsHeader* header) {
  u8 colour[256];
  CPSData::readName(line, colour);
  CPSData::deleteBlanks(line);
  if (!CPSData::startsWith(line, "EPS")) return;
  CPSData::deleteBlanks(line);
  if (!CPSData::startsWith(line, "Local")) return;
  CPSData::deleteBlanks(line);
  for (const auto& entry : kPlateColours) {
    if (textOf(colour) == entry.colour) header->plates[entry.plate] = textOf(line);
  }
}

// One comment line, its first "%" removed; false at the end of the
// comments.
bool readComment(u8* line, tDcsHeader* header) {
  if (CPSData::startsWith(line, "%EndComments")) return false;
  if (CPSData::startsWith(line, "%PlateFile:")) {
    readPlateFile(line, header);
    return true;
  }
  for (const tPlateComment& comment : kPlateComments) {
    if (!CPSData::startsWith(line, comment.prefix)) continue;
    std::string& target = comment.plate < 0 ? header->title : header->plates[comment.plate];
    target = lastPathComponent(line);
    break;
  }
  return true;
}

bool startOfPostScript(CPSData* reader) {
  if (!reader->gotoPostScriptStart()) return false;
  // Behind a DOS EPS header the text starts where the header says.
  return reader->getPos() != 0 || reader->startsWith2("%!PS", 4);
}

}  // namespace

tResultCode readPostScriptHeader(IAssetAccess* asset, tDcsHeader* header) {
  *header = tDcsHeader();
  CPSData* const reader = new CPSData;
  u8 line[256];
  bool readable = reader->openStream(asset, 0) && startOfPostScript(reader) && reader->readLine(line);
  while (readable && !reader->atEOF()) {
    if (!reader->readLine(line)) break;
    // A run of line ends separates two lines: the empty lines between them
    // are no lines of the header.
    if (line[0] == 0) continue;
    if (!CPSData::startsWithChar(line, '%') || !readComment(line, header)) break;
  }
  reader->ExternalRelease();
  return readable ? 0 : kNotPostScript;
}
