package com.orvan.velmora;

/** The tests' stand-in for the Java API's subclass of ItemCollection over categories. */
public class CategoryItemCollection extends ItemCollection {
  public CategoryItemCollection(long address, Catalog catalog, String table) {
    super(address, catalog, table);
  }

  public native CategoryItem getCategoryItemByID1(int id) throws VelmoraException;
  public native CategoryItem getCategoryTreeCatalogRootCategory1() throws VelmoraException;
  public native int[] getNumberOfAssignedRecords1(int[] categoryIDs, int flags) throws VelmoraException;
  public native int countTotalCategoryTreeItems1() throws VelmoraException;
  public native int countCategoryTreeItems1(int[] expanded) throws VelmoraException;
  public native boolean hasCategoryTreeItem1(int id) throws VelmoraException;
  public native int[] getCategoryTreeItemIDs1(int start, int count, int[] expanded, boolean skipFlagged)
      throws VelmoraException;
  public native CategoryItem getCategoryTreeItemByIndex1(int index, int[] expanded) throws VelmoraException;
  public native int getCategoryTreeItemIndex1(int id, int[] expanded) throws VelmoraException;
  public native int[] sortCategoryIDsAccordingToCategoryTree1(int[] categoryIDs) throws VelmoraException;
  public native int[] findCategoryIDs1(String name) throws VelmoraException;
  public native int getCategoryTreeItemIDByPath1(CategoryItem parent, String path) throws VelmoraException;

  @Override
  public native void finalizeNative1() throws VelmoraException;
}
