// The parts of test-only FlashPix files: the root's Global Info and the
// image objects' Image Contents property sets, written by the property-set
// tests' writer, for the compound-file tests' writer to place.

#ifndef COMPOUND_DOC_IMPORT_TESTS_FLASH_PIX_FILES_H
#define COMPOUND_DOC_IMPORT_TESTS_FLASH_PIX_FILES_H

#include <string>
#include <utility>
#include <vector>

#include "CompoundFileBuilder.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

// A FlashPix unsigned 32-bit property value.
std::string fpxUnsigned(u32 value);
// The property-set stream `name` of the one section `fmtid` holding
// `properties` after a cp1252 code page.
CompoundNode fpxPropertySet(const char16_t* name, const _GUID& fmtid,
                            std::vector<std::pair<u32, std::string>> properties);
// The root's Global Info set holding `properties`.
CompoundNode fpxGlobalInfo(std::vector<std::pair<u32, std::string>> properties);
// A Global Info giving the maximum image index `index`.
CompoundNode fpxMaxImageIndex(u32 index);
// The image object storage `name` of `width` x `height` pixels with
// `resolutions`.
CompoundNode fpxImageObject(const char16_t* name, u32 width, u32 height, u32 resolutions = 1);

#endif  // COMPOUND_DOC_IMPORT_TESTS_FLASH_PIX_FILES_H
