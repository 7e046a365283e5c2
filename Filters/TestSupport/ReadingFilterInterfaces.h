// The interfaces of a filter that reads its formats and writes nothing
// back: the plug-in, field support without categories or a master
// category, the first and fourth filter interfaces, and none of those the
// filter base class can serve beside them (priorities, write-back,
// sub-filter calls). A test expects the filter to answer exactly these;
// with `answersPriorities` set, the second filter interface (format
// priorities) too.

#ifndef FILTER_TEST_SUPPORT_READING_FILTER_INTERFACES_H
#define FILTER_TEST_SUPPORT_READING_FILTER_INTERFACES_H

#include <gtest/gtest.h>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"

inline void expectReadingFilterInterfacesOnly(IUnknown* filter, bool answersPriorities = false) {
  struct tCase {
    const _GUID* iid;
    bool answered;
  };
  const tCase cases[] = {{&IID_IPlugInModule, true},  {&IID_IFieldSupport, true},
                         {&IID_IFieldSupport2, true}, {&IID_IFieldSupport4, true},
                         {&IID_IFilter1, true},       {&IID_IFilter4, true},
                         {&IID_IFilter2, answersPriorities}, {&IID_IFilter3, false},
                         {&IID_ISubFilter, false},    {&IID_ICategoryFieldSupport, false},
                         {&IID_IFieldSupport3, false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(CXString(*c.iid).getUTF8String());
    CInterfacePtr<IUnknown> part;
    EXPECT_EQ(c.answered ? kcomSuccess : kcomNoInterface,
              filter->QueryInterface(*c.iid, reinterpret_cast<void**>(&part)));
  }
}

#endif  // FILTER_TEST_SUPPORT_READING_FILTER_INTERFACES_H
