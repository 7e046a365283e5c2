// Test hook of the product information; not exported.

#ifndef UPD_PRODUCT_INFO_INTERNAL_H
#define UPD_PRODUCT_INFO_INTERNAL_H

// Marks the record as not set, as at the start of a process.
void updForgetInfo();

#endif  // UPD_PRODUCT_INFO_INTERNAL_H
