// A fixture whose month and weekday names come from the plug-in's string
// resources beside the built module, in the thread's language, as the
// number formats of Excel cells read them.

#ifndef COMPOUND_DOC_TESTS_EXCEL_NAMES_LOCALES_H
#define COMPOUND_DOC_TESTS_EXCEL_NAMES_LOCALES_H

#include <cstring>

#include "InstalledLocales.h"
#include "MSExcelDates.h"
#include "ModuleIdentity.h"
#include "TestPaths.h"
#include "uiuLanguage.h"

class ExcelNamesLocales : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    std::strcpy(m_plugIn.name, "Strings");
    m_plugIn.path = osFileSpec(COMPOUND_DOC_IMPORT_MODULE);
    setExcelNamesResourceFile(&m_plugIn);
    ASSERT_EQ(1, xStringInit());
  }
  void TearDown() override {
    // Choosing a thread's language also fixes the process's while it is
    // not known yet; both are forgotten, so that the next test reads in
    // English again.
    uiuSetModuleDefaultLanguage(0);
    uiuInvalidateModuleDefaultLanguage();
    xStringExit();
    setExcelNamesResourceFile(nullptr);
    InstalledLocales::TearDown();
  }

 private:
  tRsrcFileRec m_plugIn = {};
};

#endif  // COMPOUND_DOC_TESTS_EXCEL_NAMES_LOCALES_H
