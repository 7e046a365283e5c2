// ICategoryInformation: a category's field values as the cataloger's asset
// tag offers them to plug-ins, the metadata bridges among them, which read
// and write them by category ID and field GUID. The tag comes with the
// cataloger; until then only its interface ID is used, to ask for it.

#ifndef I_CATEGORY_INFORMATION_H
#define I_CATEGORY_INFORMATION_H

#include "IUnknown.h"

// {4CA88267-0FE7-43B5-A8C0-BB64D51024CB}
inline constexpr _GUID IID_ICategoryInformation = {
    0x4CA88267, 0x0FE7, 0x43B5, {0xA8, 0xC0, 0xBB, 0x64, 0xD5, 0x10, 0x24, 0xCB}};

// Its value operations are declared with the tag that serves them.
class ICategoryInformation : public IUnknown {
 protected:
  ~ICategoryInformation() = default;
};

#endif  // I_CATEGORY_INFORMATION_H
