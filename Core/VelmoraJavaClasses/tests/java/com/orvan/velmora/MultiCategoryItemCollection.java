package com.orvan.velmora;

/** The tests' stand-in for the multi-catalog collection of categories. */
public final class MultiCategoryItemCollection extends MultiItemCollection {
  public MultiCategoryItemCollection(long address) {
    super(address, "Categories");
  }
}
