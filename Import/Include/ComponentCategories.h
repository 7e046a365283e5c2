// Component categories: the classes that a module registers under one of
// these are listed by IComponentRegistry::getComponentsOfCategory. The
// modules of the asset-store and filter folders are registered the first
// time their category is asked for.

#ifndef COMPONENT_CATEGORIES_H
#define COMPONENT_CATEGORIES_H

#include "OrvanGUID.h"

// {A974E3B8-661B-4FD1-9190-827F9FAD0855}: asset-store plug-ins.
inline constexpr _GUID CATID_AssetStoreModule = {
    0xA974E3B8, 0x661B, 0x4FD1, {0x91, 0x90, 0x82, 0x7F, 0x9F, 0xAD, 0x08, 0x55}};
// {AB7CC81B-0C0C-4216-B041-E3E51C2D7EAB}: filter plug-ins.
inline constexpr _GUID CATID_FilterModule = {
    0xAB7CC81B, 0x0C0C, 0x4216, {0xB0, 0x41, 0xE3, 0xE5, 0x1C, 0x2D, 0x7E, 0xAB}};
// {0911F461-F898-11D2-A775-0000C000CDD3}: database selectors (IDBSelector.h).
inline constexpr _GUID CATID_DBSelector = {
    0x0911F461, 0xF898, 0x11D2, {0xA7, 0x75, 0x00, 0x00, 0xC0, 0x00, 0xCD, 0xD3}};

// {D2DD05F7-A53D-46F8-BEE6-CF8F3270E39D}: server plug-ins
// (IServerPlugInModule.h).
inline constexpr _GUID CATID_ServerPlugInModule = {
    0xD2DD05F7, 0xA53D, 0x46F8, {0xBE, 0xE6, 0xCF, 0x8F, 0x32, 0x70, 0xE3, 0x9D}};

#endif  // COMPONENT_CATEGORIES_H
