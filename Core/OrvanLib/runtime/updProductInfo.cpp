// The process's product information and the per-thread user-interface
// flags. The record is written at start-up and read without a lock; the
// per-thread flags are made on the first thread's choice and reached only
// under uiLock, so updExit cannot free them beneath a reader.

#include "updProductInfo.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "CCthLocalStorage.h"
#include "CCthSimpleLock.h"
#include "CXString.h"
#include "uerErrors.h"
#include "updProductInfoInternal.h"

namespace {

// The product version 8.5.2.
constexpr long kVersionMajor = 8;
constexpr long kVersionMinor = 5;
constexpr long kVersionPatch = 2;

// Per-thread flag values.
constexpr unsigned char kMayShowUI = 2;
constexpr unsigned char kNoUI = 1;

tProductInfo gProductInfo = {};
std::atomic<u32> g_bProductInfoSet{0};

CCthSimpleLock& uiLock() {
  static CCthSimpleLock lock(4000);
  return lock;
}
// Made by the first updSetThreadHasUI; guarded by uiLock.
CCthLocalStorage<unsigned char>* g_pThreadHasUI = nullptr;

unsigned char productUIFlag() { return gProductInfo.hasUI ? kMayShowUI : kNoUI; }

// Runs `action` under uiLock and returns its result.
template <class Action>
int underUILock(Action action) {
  uiLock().lock();
  const int result = action();
  uiLock().unlock();
  return result;
}

int isSetAnd(bool condition) { return g_bProductInfoSet && condition ? 1 : 0; }

}  // namespace

int updSetInfo(const tProductInfo* info) {
  gProductInfo = *info;
  g_bProductInfoSet = 1;
  return 1;
}

int updGetInfo(tProductInfo** out, int* isSet) {
  if (out) *out = &gProductInfo;
  if (isSet) *isSet = int(g_bProductInfoSet);
  return 1;
}

void updForgetInfo() { g_bProductInfoSet = 0; }

int updProductIsClient() { return isSetAnd(gProductInfo.productKind == kupdKindDesktopClient); }
int updProductIsTarnis() { return isSetAnd(gProductInfo.productKind == kupdKindTarnisServer); }
int updProductIsPellar() { return isSetAnd(gProductInfo.productKind == kupdKindPellarClient); }
int updProductIsServer() { return isSetAnd(gProductInfo.isServer); }
int updProductIsAnyClient() { return isSetAnd(gProductInfo.isAnyClient); }
int updProductIsServerSide() { return isSetAnd(gProductInfo.isServer || gProductInfo.isServerSide); }
int updGetProductKind() { return g_bProductInfoSet ? int(gProductInfo.productKind) : 0; }

int updProductIsVelmoraTool() {
  return isSetAnd(std::strncmp(gProductInfo.productName, "VelmoraTool", sizeof gProductInfo.productName) == 0);
}

int updGetProductHasUI() {
  return underUILock([] {
    if (!g_pThreadHasUI) return gProductInfo.hasUI ? 1 : 0;
    return static_cast<unsigned char>(*g_pThreadHasUI) == kMayShowUI ? 1 : 0;
  });
}

int updSetThreadHasUI(int hasUI) {
  const int previous = updGetProductHasUI();
  underUILock([hasUI] {
    if (!g_pThreadHasUI) g_pThreadHasUI = new CCthLocalStorage<unsigned char>(productUIFlag());
    *g_pThreadHasUI = hasUI ? kMayShowUI : kNoUI;
    return 1;
  });
  return previous;
}

int updResetThreadHasUI() {
  return underUILock([] {
    if (g_pThreadHasUI) *g_pThreadHasUI = productUIFlag();
    return 1;
  });
}

void updExit() {
  underUILock([] {
    delete g_pThreadHasUI;
    g_pThreadHasUI = nullptr;
    return 1;
  });
}

int updGetProductVersionString(int withDots, CXString* out) {
  char text[64];
  std::snprintf(text, sizeof text, withDots ? "%ld.%ld.%ld" : "%ld%ld%ld", kVersionMajor, kVersionMinor, kVersionPatch);
  *out = text;
  return 1;
}

int updGetRegistryPath() { return uerNoError(2); }
