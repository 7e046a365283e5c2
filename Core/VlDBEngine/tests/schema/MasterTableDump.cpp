// The text form of a master table (MasterTableDump.h).

#include "schema/MasterTableDump.h"

#include <sstream>

#include "CInterfacePtr.h"
#include "IPack.h"

namespace {

// Appends one line per field and gives false at the first read that fails, which leaves an
// unfinished line in `out`. That does no harm because dumpMasterTable then drops the whole text.
bool dumpFields(CDBMasterTable& master, const CXString& table, std::ostringstream& out) {
  int count = 0;
  if (!master.countFields(table, &count)) return false;
  out << " fields " << count << "\n";
  for (int index = 0; index < count; ++index) {
    unsigned id = 0, flags = 0;
    CXString name;
    tFieldType type;
    if (!master.getIndField(table, index, &id, &name, &type) || !master.getSimpleIndexing(table, id, &flags)) {
      return false;
    }
    out << "  field " << std::hex << id << std::dec << " " << name.getCharBuf() << " type " << type.type << " "
        << type.qualifier.getCharBuf() << " flags " << flags;
    for (unsigned language : {0u, 7u}) {
      CXString external;
      int found = 0;
      // IDs from 0xFFFFFFF0 up are not asked for external names. They still print both brackets,
      // so a field 0xFFFFFFFE shows " [0::0] [7::0]" and the lines keep one form.
      if (id < 0xFFFFFFF0 && !master.getExternalName(table, id, language, &external, &found)) return false;
      out << " [" << language << ":" << external.getCharBuf() << ":" << found << "]";
    }
    for (unsigned kind : {1u, 2u, 4u, 10u, 0x400u}) {
      int file = 0, found = 0;
      if (!master.getSimpleIndexFile(table, id, kind, &file, &found)) return false;
      // Index files that are not recorded print nothing, so two dumps differ when one catalog has
      // a file that the other lacks.
      if (found) out << " index " << kind << "=" << file;
    }
    out << "\n";
  }
  return true;
}

bool dumpTable(CDBMasterTable& master, const CXString& table, std::ostringstream& out) {
  unsigned char type = 0;
  if (!master.getTableType(table, &type)) return false;
  out << "table " << table.getCharBuf() << " type " << int(type) << "\n";
  if (!dumpFields(master, table, out)) return false;
  for (unsigned kind : kDumpedFileKinds) {
    int file = 0, found = 0;
    if (!master.getLogicalFile(table, kind, &file, &found)) return false;
    if (found) out << " file " << std::hex << kind << std::dec << "=" << file << "\n";
  }
  CInterfacePtr<IPack> list, properties;
  unsigned strings = 0, items = 0;
  int maxID = 0;
  // The conditions run from left to right and stop at the first failure, so each pack is counted
  // only after the call that fetched it has succeeded.
  if (!master.getStringList(table, &list) || comFailed(list->countItems(&strings)) ||
      !master.getStringListTableMaxID(table, &maxID) || !master.getGlobalAdditionalProperties(table, &properties) ||
      comFailed(properties->countItems(&items))) {
    return false;
  }
  out << " strings " << strings << " max " << maxID << " properties " << items << "\n";
  return true;
}

}  // namespace

// Builds the text table by table in index order, then the relations. Any failed read gives an
// empty string and never a partial dump, so a comparison cannot succeed on two texts cut off at
// the same place. A caller should check for the empty string, since two failed dumps are equal
// too.
std::string dumpMasterTable(CDBMasterTable& master) {
  std::ostringstream out;
  int tables = 0, relations = 0;
  if (!master.countTables(&tables)) return "";
  for (int index = 0; index < tables; ++index) {
    CXString table;
    if (!master.getIndTableName(index, &table) || !dumpTable(master, table, out)) return "";
  }
  if (!master.countRelations(&relations)) return "";
  for (int index = 0; index < relations; ++index) {
    CXString relation, left, right;
    if (!master.getIndRelation(index, &relation, &left, &right)) return "";
    out << "relation " << relation.getCharBuf() << " " << left.getCharBuf() << " " << right.getCharBuf() << "\n";
  }
  return out.str();
}
