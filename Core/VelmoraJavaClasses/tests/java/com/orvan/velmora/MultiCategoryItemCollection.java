package com.orvan.velmora;

/** The tests' stand-in for the multi-catalog collection of categories. */
public final class MultiCategoryItemCollection extends MultiItemCollection {
  public MultiCategoryItemCollection(long address) {
    super(address, "Categories");
  }

  public native CategoryItemCollection getCategoryItemCollection1(int catalogID) throws VelmoraException;

  public native CategoryItem getCategoryItemByID1(int catalogID, int categoryID) throws VelmoraException;
}
