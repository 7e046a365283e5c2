package com.orvan.velmora;

/** A multi-catalog collection of categories ({@link Catalog#CATEGORIES} of each catalog). */
public final class MultiCategoryItemCollection extends MultiItemCollection {
  // Made by the bridge.
  MultiCategoryItemCollection(long address) {
    super(address, Catalog.CATEGORIES);
  }

  /**
   * The category collection of one catalog.
   *
   * @param catalogID the catalog
   * @return the collection
   * @throws VelmoraException when the catalog is not among them
   */
  public native CategoryItemCollection getCategoryItemCollection1(int catalogID) throws VelmoraException;

  /**
   * A category of the list.
   *
   * @param catalogID the category's catalog
   * @param categoryID the category
   * @return the category
   * @throws VelmoraException when the list does not hold it
   */
  public native CategoryItem getCategoryItemByID1(int catalogID, int categoryID) throws VelmoraException;
}
