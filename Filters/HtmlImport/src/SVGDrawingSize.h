// The size of an SVG drawing, as its root element gives it: its "width"
// and "height" in the units of CSS (a number alone, or px, is 1/96 inch;
// pt, pc, mm, cm and in as written), and where one of them is missing or
// relative (a percentage, em, ex) the "viewBox", whose user units are
// pixels, keeps the drawing's proportions. The rules of SVG 1.1, section
// 7.10 (the initial viewport).

#ifndef HTML_SVG_DRAWING_SIZE_H
#define HTML_SVG_DRAWING_SIZE_H

#include "XMLParser.h"

// The drawing's width and height in inches; false, with both left as they
// were, when the root names no size that is absolute (no usable width and
// height and no viewBox with a positive width and height).
bool svgDrawingSize(const tSVGRootSize& root, double* width, double* height);

#endif  // HTML_SVG_DRAWING_SIZE_H
