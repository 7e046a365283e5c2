package com.orvan.velmora;

/** The collection of all of a catalog's categories ({@link Catalog#getAllCategoriesItemCollection1()}). */
public final class AllCategoriesItemCollection extends CategoryItemCollection {
  // Made by the bridge.
  AllCategoriesItemCollection(long address, Catalog catalog, String table) {
    super(address, catalog, table);
  }

  /**
   * The IDs of the categories that a query text finds, ascending.
   *
   * @param query the query text, in the operator words of the current locale
   * @param flags the query flags
   * @return the IDs
   * @throws VelmoraException when the query cannot be read or run
   */
  public native int[] getCategoryItemIDs1(String query, int flags) throws VelmoraException;
}
