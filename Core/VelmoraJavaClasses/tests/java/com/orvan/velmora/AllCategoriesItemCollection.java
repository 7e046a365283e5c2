package com.orvan.velmora;

/** The tests' stand-in for the Java API's collection of all of a catalog's categories. */
public class AllCategoriesItemCollection extends CategoryItemCollection {
  public AllCategoriesItemCollection(long address, Catalog catalog, String table) {
    super(address, catalog, table);
  }

  public native int[] getCategoryItemIDs1(String query, int flags) throws VelmoraException;

  @Override
  public native void finalizeNative1() throws VelmoraException;
}
