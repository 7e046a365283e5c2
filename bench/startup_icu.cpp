// The anchor of startup_bench: a program that does nothing but is linked to
// ICU, whose libraries every process of the system loads. Asking for ICU's
// version keeps the link.

#include <unicode/uversion.h>

int main() {
  UVersionInfo version;
  u_getVersion(version);
  return version[0] == 0;
}
