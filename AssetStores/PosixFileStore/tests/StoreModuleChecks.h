// Checks the store plug-ins' tests share: whether a built module, loaded
// by the test, reports live objects, and a store's field table read
// through its field-support parts against the rows the store must list.

#ifndef POSIX_FILE_STORE_TESTS_STORE_MODULE_CHECKS_H
#define POSIX_FILE_STORE_TESTS_STORE_MODULE_CHECKS_H

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IFieldSupport.h"

// Whether the loaded module at `path` reports live objects (its
// DllCanUnloadNow answers non-zero).
inline bool moduleHasLiveObjects(const char* path) {
  void* const library = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(nullptr, library);
  if (!library) return false;
  typedef tResultCode (*tCanUnload)();
  const auto canUnload = reinterpret_cast<tCanUnload>(dlsym(library, "DllCanUnloadNow"));
  const bool live = canUnload && canUnload() != 0;
  dlclose(library);
  return live;
}

struct tFieldRow {
  const _GUID* field;
  unsigned type, flags, interpretation;
};

// `store` lists exactly `rows`, in order, none with string-enumeration
// values, and no row past them.
inline void expectFieldTable(IUnknown* store, const std::vector<tFieldRow>& rows) {
  CInterfacePtr<IFieldSupport> fields;
  CInterfacePtr<IFieldSupport2> flags;
  CInterfacePtr<IFieldSupport4> meanings;
  ASSERT_EQ(kcomSuccess, store->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
  ASSERT_EQ(kcomSuccess, store->QueryInterface(IID_IFieldSupport2, reinterpret_cast<void**>(&flags)));
  ASSERT_EQ(kcomSuccess, store->QueryInterface(IID_IFieldSupport4, reinterpret_cast<void**>(&meanings)));
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  ASSERT_EQ(rows.size(), count);
  for (unsigned index = 0; index < count; ++index) {
    _GUID field;
    unsigned type = 99, flag = 0, interpretation = 99, values = 99;
    ASSERT_EQ(kcomSuccess, fields->getIndFieldID(index, &field));
    EXPECT_TRUE(field == *rows[index].field) << index;
    EXPECT_EQ(kcomSuccess, fields->getFieldType(field, &type));
    EXPECT_EQ(kcomSuccess, flags->getFieldFlags(field, &flag));
    EXPECT_EQ(kcomSuccess, meanings->getValueInterpretation(field, &interpretation));
    EXPECT_EQ(kcomSuccess, fields->countStringEnumValues(field, &values));
    EXPECT_EQ(rows[index].type, type) << index;
    EXPECT_EQ(rows[index].flags, flag) << index;
    EXPECT_EQ(rows[index].interpretation, interpretation) << index;
    EXPECT_EQ(0u, values) << index;
  }
  _GUID past;
  EXPECT_EQ(tResultCode(0x80000003), fields->getIndFieldID(count, &past));
}

#endif  // POSIX_FILE_STORE_TESTS_STORE_MODULE_CHECKS_H
