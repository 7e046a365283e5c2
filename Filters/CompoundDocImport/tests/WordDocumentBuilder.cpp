// The test-only Word 97 writer (WordDocumentBuilder.h). The FIB offsets
// are written here from the file format's layout, independently of the
// reader's own constants, so that a wrong offset on either side shows.

#include "WordDocumentBuilder.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "CompoundFileBuilder.h"
#include "ummBytes.h"

namespace {

// A WordDocument description becomes two streams here, and wordFile puts them into a compound
// file. buildWordStreams writes the FIB and the text first, since the character runs need each
// character's file position, and then the property pages behind them. The tables follow through
// appendTable, which appends each to the table stream and enters its place in the FIB. Between the
// two steps the streams are plain strings that a test can alter.
constexpr u32 kFcMin = 0x400;
constexpr u32 kPage = 512;
// Thirty runs fit a page even if each has a Symbol code: positions and offsets end at 4 * 31 + 30
// = 154, while the properties, 8 bytes each, reach down only to 272.
constexpr u32 kRunsPerPage = 30;
constexpr u32 kLeastDocument = 4096;
// The FIB offsets of the fc of each part's field table, in part order.
constexpr u32 kFieldTableOffsets[kWordPartCount] = {282, 298, 290, 306, 538, 610, 626};
// The offsets step by 4 except between headers and annotations, where 88 is passed over.
constexpr u32 kCountOffsets[kWordPartCount] = {76, 80, 84, 92, 96, 100, 104};

void appendLE16(std::string& bytes, u16 value) {
  bytes += char(value & 0xFF);
  bytes += char(value >> 8);
}

void appendLE32(std::string& bytes, u32 value) {
  appendLE16(bytes, u16(value & 0xFFFF));
  appendLE16(bytes, u16(value >> 16));
}

// A run of character properties: file positions [from, to) and the
// Symbol code they carry (0: none).
struct Run {
  u32 from, to;
  u16 code;
};

// One character property page of `runs`: positions, offsets, and at its
// top the properties of the Symbol runs.
std::string propertyPage(const std::vector<Run>& runs) {
  // Needs at least one run, as the closing position is taken from the last.
  std::string page(kPage, '\0');
  const u32 count = u32(runs.size());
  // The last byte of the page is kept for the run count.
  u32 top = kPage - 1;
  for (u32 i = 0; i < count; ++i) {
    putLE32(page, 4 * i, runs[i].from);
    // The offset byte stays 0, which means that the run has no properties.
    if (runs[i].code == 0) continue;
    // The offset is stored halved in one byte, so the place must be even: the first is (511 - 7)
    // rounded to 504, stored as 252.
    top = (top - 7) & ~1u;
    // The size of what follows: two bytes each of sprm, font and code.
    page[top] = 6;
    putLE16(page, top + 1, 0x6A09);
    putLE16(page, top + 3, 0);
    putLE16(page, top + 5, runs[i].code);
    page[4 * (count + 1) + i] = char(top / 2);
  }
  putLE32(page, 4 * count, runs.back().to);
  page[kPage - 1] = char(count);
  return page;
}

// A field table: the CPs of the entries and the part's end, then the
// descriptors.
std::string fieldTable(const std::vector<WordField>& fields, u32 partEnd) {
  std::string table;
  for (const WordField& field : fields) appendLE32(table, field.cp);
  // One more CP than there are entries closes the last one.
  appendLE32(table, partEnd);
  for (const WordField& field : fields) {
    table += char(field.ch);
    // Only a begin character carries a type.
    table += char(field.ch == 0x13 ? field.type : 0);
  }
  return table;
}

// A style sheet of no styles, whose header other readers expect.
std::string styleSheet() {
  std::string sheet;
  // Counts the bytes behind this field: 2 + 2 + 14.
  appendLE16(sheet, 18);  // cbStshi
  appendLE16(sheet, 0);   // cstd
  appendLE16(sheet, 10);  // cbSTDBaseInFile
  sheet.append(14, '\0');
  return sheet;
}

std::string subDocumentTable(const WordDocument& document) {
  std::string table;
  // This marker announces names of 16-bit units with 16-bit lengths; without it both are single
  // bytes.
  if (document.wideSubDocuments) appendLE16(table, 0xFFFF);
  appendLE16(table, u16(document.subDocuments.size()));
  appendLE16(table, document.subDocumentExtraBytes);
  for (const std::u16string& name : document.subDocuments) {
    if (document.wideSubDocuments) {
      appendLE16(table, u16(name.size()));
      for (char16_t unit : name) appendLE16(table, unit);
    } else {
      table += char(name.size());
      for (char16_t unit : name) table += char(unit);
    }
    // The extra bytes follow each name and are not part of its length.
    table.append(document.subDocumentExtraBytes, '\xEE');
  }
  return table;
}

// Sets the (fc, lcb) pair at `offset` of the FIB to `bytes` appended to
// the table stream; empty bytes leave the pair 0.
void appendTable(WordStreams& streams, u32 offset, const std::string& bytes) {
  if (bytes.empty()) return;
  // The position is the table's size before the append, so tables lie in the order of the calls.
  putLE32(streams.document, offset, u32(streams.table.size()));
  putLE32(streams.document, offset + 4, u32(bytes.size()));
  streams.table += bytes;
}

}  // namespace

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The added space ends a word that reaches the end of the text.
  for (char c : text + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Neither function lengthens the string, so all the bytes of the value must already exist at `at`.
void putLE16(std::string& bytes, u64 at, u16 value) { ummWriteLE16(reinterpret_cast<u8*>(&bytes[at]), value); }
void putLE32(std::string& bytes, u64 at, u32 value) { ummWriteLE32(reinterpret_cast<u8*>(&bytes[at]), value); }

std::vector<WordField> fieldTableOf(const std::u16string& text, const std::vector<u8>& types) {
  std::vector<WordField> fields;
  size_t begins = 0;
  for (u32 cp = 0; cp < text.size(); ++cp) {
    // Types are handed out in the order of the begin characters, so a nested field takes its type
    // after the field around it.
    if (text[cp] == 0x13) fields.push_back({cp, 0x13, begins < types.size() ? types[begins++] : u8(0)});
    if (text[cp] == 0x14 || text[cp] == 0x15) fields.push_back({cp, u8(text[cp]), 0});
  }
  return fields;
}

WordDocument wordText(const std::u16string& text) {
  WordDocument document;
  // The piece is 8-bit, so units from 0x100 up would lose their high byte.
  document.pieces.push_back({text, true});
  return document;
}

WordStreams buildWordStreams(const WordDocument& document) {
  WordStreams streams;
  std::string& doc = streams.document;
  // Fields not set below stay 0.
  doc.assign(kFcMin, '\0');
  putLE16(doc, 0, 0xA5EC);
  putLE16(doc, 2, document.nFib);
  putLE16(doc, 4, 0x6F);    // nProduct
  putLE16(doc, 6, 0x0409);  // lid
  putLE16(doc, 10, document.flags);
  putLE16(doc, 12, 0xBF);  // nFibBack
  doc[18] = char(document.envr);
  doc[19] = char(document.flags2);
  // The three counts give the sizes of the arrays between them: 14 words from 34 end at 62, and 22
  // longs from 64 end at 152.
  putLE16(doc, 32, 14);   // csw
  putLE16(doc, 62, 22);   // clw
  putLE16(doc, 152, 93);  // cfclcb

  // The pieces' characters and, for each character, its file position.
  std::vector<u32> pieceFcs, positions;
  // Starts with 0 and gains one entry for each piece, so there is always one more CP than pieces.
  std::vector<u32> cps{0};
  for (const WordPiece& piece : document.pieces) {
    // UTF-16 text has to begin at an even position: after five 8-bit characters from 0x400 a
    // filler byte moves it from 0x405 to 0x406.
    if (!piece.eightBit && doc.size() % 2) doc += '\0';
    pieceFcs.push_back(u32(doc.size()));
    for (char16_t unit : piece.text) {
      positions.push_back(u32(doc.size()));
      if (piece.eightBit) {
        doc += char(unit);
      } else {
        appendLE16(doc, unit);
      }
    }
    cps.push_back(cps.back() + u32(piece.text.size()));
  }
  const u32 total = cps.back();
  putLE32(doc, 24, kFcMin);
  // fcMac counts characters from fcMin, as Word writes it whatever the
  // pieces' encodings.
  putLE32(doc, 28, kFcMin + total);
  // Taken before padding and property pages are added, so it marks the end of the text.
  putLE32(doc, 64, u32(doc.size()));  // cbMac
  std::array<u32, kWordPartCount> counts = document.counts;
  if (std::accumulate(counts.begin(), counts.end(), 0u) == 0) counts[kWordMainText] = total;
  for (int part = 0; part < kWordPartCount; ++part) putLE32(doc, kCountOffsets[part], counts[part]);

  // Character property runs: consecutive characters with the same Symbol
  // code, the bytes between pieces joined to the run before them.
  std::vector<Run> runs;
  for (u32 cp = 0; cp < total; ++cp) {
    u16 code = 0;
    // Where symbol runs overlap, the last one listed wins.
    for (const WordSymbolRun& symbol : document.symbols) {
      if (cp >= symbol.cpFrom && cp < symbol.cpTo) code = symbol.code;
    }
    const u32 from = positions[cp];
    // Reaching to the next character's position takes in a filler byte between pieces; the last
    // character ends with the stream, which must therefore not be padded yet.
    const u32 to = cp + 1 < total ? positions[cp + 1] : u32(doc.size());
    if (!runs.empty() && runs.back().code == code && runs.back().to == from) {
      runs.back().to = to;
    } else {
      if (!runs.empty()) runs.back().to = from;
      runs.push_back({from, to, code});
    }
  }
  // Pages are found by number, so the first must begin at a multiple of 512. The outer remainder
  // adds nothing when the size already fits.
  doc.append((kPage - doc.size() % kPage) % kPage, '\0');
  streams.firstPage = doc.size();
  std::string bins;
  std::vector<u32> pages;
  for (size_t first = 0; first < runs.size(); first += kRunsPerPage) {
    const std::vector<Run> group(runs.begin() + long(first),
                                 runs.begin() + long(std::min(runs.size(), first + kRunsPerPage)));
    // The table holds the first position of each page, then the end of the last run, then the page
    // numbers: n + 1 positions for n pages.
    appendLE32(bins, group.front().from);
    // Computed before the page is appended, so that it is the page's own number.
    pages.push_back(u32(doc.size() / kPage));
    doc += propertyPage(group);
  }
  // Without characters there are no runs, and the table stays empty and is left out.
  if (!runs.empty()) appendLE32(bins, runs.back().to);
  for (u32 page : pages) appendLE32(bins, page);
  // Other readers refuse a "WordDocument" stream that the compound file
  // keeps in its mini stream, as Word never writes one that small.
  if (doc.size() < kLeastDocument) doc.resize(kLeastDocument, '\0');

  streams.tableName = !document.tableName.empty() ? document.tableName
                      : (document.flags & 0x0200) ? u"1Table"
                                                  : u"0Table";
  if (document.pieceTable) {
    std::string clx;
    if (document.clxPrefix) {
      clx += '\x01';
      // The entry's size is 16-bit here, while the piece table behind it has a 32-bit one.
      appendLE16(clx, 6);
      clx.append(6, '\x55');
    }
    clx += '\x02';
    // n + 1 CPs of 4 bytes and n descriptors of 8, so 16 bytes for a single piece.
    appendLE32(clx, u32(4 * cps.size() + 8 * document.pieces.size()));
    // The Clx is appended only later, so the place is the present size of the table plus what the
    // Clx holds so far; no other table may be appended in between.
    streams.cpArray = streams.table.size() + clx.size();
    for (u32 cp : cps) appendLE32(clx, cp);
    for (size_t i = 0; i < document.pieces.size(); ++i) {
      appendLE16(clx, 0);
      // An 8-bit piece stores its position doubled, with bit 30 set: 0x400 becomes 0x40000800.
      appendLE32(clx, document.pieces[i].eightBit ? pieceFcs[i] * 2 | 0x40000000 : pieceFcs[i]);
      appendLE16(clx, 0);
    }
    appendTable(streams, 418, clx);
  }
  for (int part = 0; part < kWordPartCount; ++part) {
    if (!document.fields[part].empty()) {
      // The entries count from the start of their part, so the closing CP is the part's own
      // character count.
      appendTable(streams, kFieldTableOffsets[part], fieldTable(document.fields[part], counts[part]));
    }
  }
  appendTable(streams, 250, bins);
  appendTable(streams, 162, styleSheet());
  // The check is needed because even a table of no names has a header and would not be skipped as
  // empty.
  if (!document.subDocuments.empty()) appendTable(streams, 730, subDocumentTable(document));
  appendTable(streams, 370, document.printDriver);
  appendTable(streams, 378, document.portraitEnvironment);
  appendTable(streams, 386, document.landscapeEnvironment);
  return streams;
}

std::string wordFile(const WordStreams& streams) {
  CompoundFileBuilder builder;
  std::vector<CompoundNode> children{compoundStream(u"WordDocument", streams.document)};
  // Built streams always have a table, as the style sheet is always written; one emptied by a test
  // is left out.
  if (!streams.table.empty()) children.push_back(compoundStream(streams.tableName, streams.table));
  return builder.build(children);
}

std::string wordFile(const WordDocument& document) { return wordFile(buildWordStreams(document)); }

std::vector<std::pair<std::string, WordDocument>> sampleWordDocuments() {
  std::vector<std::pair<std::string, WordDocument>> samples;
  WordDocument plain = wordText(u"Plain text without a piece table.\r");
  plain.pieceTable = false;
  samples.emplace_back("no-piece-table", plain);
  WordDocument mixed;
  // The omega does not fit one byte and needs the wide piece; the pieces around it make the reader
  // change encoding twice.
  mixed.pieces = {{u"Eight bit \x80 ", true}, {u"wide \u03A9 ", false}, {u"eight again.\r", true}};
  mixed.clxPrefix = true;
  samples.emplace_back("mixed-pieces", mixed);
  // The literals are split because a hex escape takes in all hex digits behind it: "\x07b" would
  // be a single character.
  samples.emplace_back("table-row", wordText(u"a\x07"
                                             u"b\x07\x07"
                                             u"after\x0B"
                                             u"line\x1E"
                                             u"end\x0C\r"));
  const std::u16string fields =
      u"\x13 INCLUDEPICTURE \"pic.jpg\" \x14[pic]\x15 and "
      u"\x13 LINK Excel \"\x13 REF x \x14"
      u"book.xls\x15\" \x14[link]\x15\x14 stray\r";
  WordDocument linked = wordText(fields);
  // The types belong to INCLUDEPICTURE, LINK and the REF nested in it. The separator after the
  // last field is listed as well, though it belongs to none.
  linked.fields[kWordMainText] = fieldTableOf(fields, {0x43, 0x38, 0x03});
  samples.emplace_back("linked-files", linked);
  WordDocument symbols = wordText(u"x(y(z(\r");
  // The runs cover the first two brackets, at 1 and 3; the third stays ordinary text.
  symbols.symbols = {{1, 2, 0xF0E0}, {3, 4, 0xF022}};
  samples.emplace_back("symbols", symbols);
  WordDocument parts;
  const std::u16string texts[kWordPartCount] = {u"Main\r", u"Foot\r", u"Head\r", u"Note\r",
                                                u"End\r",  u"Box\r",  u"HBox\r"};
  for (int part = 0; part < kWordPartCount; ++part) {
    // Parts alternate between 8-bit and UTF-16, so part borders are also changes of encoding.
    parts.pieces.push_back({texts[part], part % 2 == 0});
    parts.counts[part] = u32(texts[part].size());
  }
  parts.fields[kWordFootnotes] = fieldTableOf(u"\x13\x15", {0x44});
  samples.emplace_back("text-parts", parts);
  WordDocument master = wordText(u"Master\r");
  master.subDocuments = {u"part1.doc", u"part2.doc"};
  master.subDocumentExtraBytes = 4;
  master.envr = 1;
  // The explicit length keeps the closing zero byte.
  master.printDriver = std::string("winspool\0", 9);
  master.portraitEnvironment = "Portrait";
  master.landscapeEnvironment = "Landscape";
  samples.emplace_back("sub-documents", master);
  // A copy that differs only in how the names are stored.
  WordDocument narrow = master;
  narrow.wideSubDocuments = false;
  samples.emplace_back("narrow-sub-documents", narrow);
  return samples;
}
