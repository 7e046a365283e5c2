// The window layout of an older collection file ("Velmora Collection 6.0"):
// such a file keeps the geometry of the collection window as flat keys at
// the top level of its record pack, where today's collection settings keep
// two trees of view packs (CCollectionSpec.h, 'ReLa' and 'PaLa'). The
// conversion rebuilds one tree from those keys; the tree's shape is fixed
// and only its numbers and texts come from the file.
//
// Source keys (each optional; an absent key keeps its default):
//   first set   'POSX' 'POSY' 'WIDT' 'HEIG' 'VIEW' 'VSCM' 'CTWD' 'RCWD'
//   second set  'PPOX' 'PPOY' 'PPNW' 'PPNH' 'PVIE' 'PSCM' 'PCTW' 'PRCW'
//   both        'SLMN' 'VWST' 'DVIV' 'DVIW' 'DTCL', and 'SFLD' with 'SDIR'
// A negative pane width hides that pane and stands for its absolute value.
//
// Result: a window record pack ('Left' 'Topf' 'Wide' 'High' 'St75' 'Stat'
// 'DVIW' 'Cont'), whose 'Cont' is the root splitter over a category
// splitter ('CTVC' view) and a record splitter ('MRVC' view); each view
// pack starts with 'Clss' 'BndL' 'BndT' 'BndR' 'BndB' 'Wide' 'High' and,
// for splitters, 'Vert'.

#ifndef COLLECTION_FILE_LAYOUT_6_H
#define COLLECTION_FILE_LAYOUT_6_H

class IPack;

// The layout of the first set (`firstLayout` 1, the settings' 'ReLa')
// or of the second (0, its 'PaLa') built from `source`, with one reference
// for the caller. Returns 1, or 0 leaving `layout` untouched when a key of
// the source cannot be read as its type or a pack cannot be made.
int create_C6_RecursiveLayoutPack(IPack* source, IPack** layout, int firstLayout);

#endif  // COLLECTION_FILE_LAYOUT_6_H
