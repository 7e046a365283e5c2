// The lines of the pack dump, handed to a sink (dbgDumpPack gives them to
// none). Not exported.

#ifndef DBG_DUMP_PACK_LINES_H
#define DBG_DUMP_PACK_LINES_H

typedef void (*dbgLineSink)(const char* line, void* refCon);

// One line of at most 255 characters per item, in stored order, nested packs
// right after their item and indented by two blanks per level: a record
// item's key as 'ABCD': (or its hexadecimal value and a colon when a byte is
// not printable), a list item's position as 000:, then the item type's dump
// name in eight columns and the values. Items that do not lie within their
// pack end the walk of that pack.
void dbgDumpPackLines(unsigned char** pack, dbgLineSink sink, void* refCon);

#endif  // DBG_DUMP_PACK_LINES_H
