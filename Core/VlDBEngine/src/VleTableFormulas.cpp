// The formula fields of a record table (VleTable.h). Computing formulas
// is not built into the engine yet: a table without formula fields has
// nothing to compute, one with them fails with kdbeErrNotImplemented.

#include "VleTable.h"

int CVleTable::calculateFormulaFields(IRecord*, IRecord*, int, CStdSet<unsigned>*, IRecord** formulaValues) {
  if (formulaValues) *formulaValues = nullptr;
  IMasterTable* const master = masterTable();
  if (!master) return checkOpen();
  CInterfacePtr<IMasterTable5> formulas;
  CStdSet<unsigned> fields;
  if (comFailed(master->QueryInterface(IID_IMasterTable5, reinterpret_cast<void**>(&formulas))) || !formulas) {
    return uerNoError(kdbeErrNoInterface);
  }
  if (comFailed(formulas->getAllFormulaFields(tableName(), &fields))) return 0;
  return fields.isEmpty() ? 1 : tableNotImplemented();
}
