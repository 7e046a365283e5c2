package com.orvan.velmora;

/**
 * A collection over a catalog's categories ({@link Catalog#CATEGORIES}), which also offers the category tree as a
 * flattened list: position 0 is the root (ID 0), then the categories in tree order, the children of a category
 * listed only when its ID is among the expanded ones.
 */
public class CategoryItemCollection extends ItemCollection {
  // Made by the bridge.
  CategoryItemCollection(long address, Catalog catalog, String table) {
    super(address, catalog, table);
  }

  /**
   * A category of the catalog.
   *
   * @param id the category
   * @return the category
   * @throws VelmoraException when there is no such category
   */
  public native CategoryItem getCategoryItemByID1(int id) throws VelmoraException;

  /**
   * The catalog's root category.
   *
   * @return the root
   * @throws VelmoraException when the tree cannot be read
   */
  public native CategoryItem getCategoryTreeCatalogRootCategory1() throws VelmoraException;

  /**
   * The number of records assigned to each category.
   *
   * @param categoryIDs the categories
   * @param flags the statistics flags
   * @return pairs of category ID and count, ascending by ID
   * @throws VelmoraException when the statistics cannot be made
   */
  public native int[] getNumberOfAssignedRecords1(int[] categoryIDs, int flags) throws VelmoraException;

  /**
   * The length of the fully expanded tree list: every category and the root.
   *
   * @return the length
   * @throws VelmoraException when the tree cannot be read
   */
  public native int countTotalCategoryTreeItems1() throws VelmoraException;

  /**
   * The length of the tree list with some categories expanded.
   *
   * @param expanded the expanded categories (0 for the root)
   * @return the length
   * @throws VelmoraException when the tree cannot be read
   */
  public native int countCategoryTreeItems1(int[] expanded) throws VelmoraException;

  /**
   * Whether a category is in the tree.
   *
   * @param id the category
   * @return whether it is
   * @throws VelmoraException when the tree cannot be read
   */
  public native boolean hasCategoryTreeItem1(int id) throws VelmoraException;

  /**
   * The IDs at some positions of the tree list.
   *
   * @param start the first position
   * @param count how many
   * @param expanded the expanded categories
   * @param skipFlagged leave out the categories flagged hidden
   * @return the IDs
   * @throws VelmoraException when the tree cannot be read
   */
  public native int[] getCategoryTreeItemIDs1(int start, int count, int[] expanded, boolean skipFlagged)
      throws VelmoraException;

  /**
   * The category at a position of the tree list.
   *
   * @param index the position
   * @param expanded the expanded categories
   * @return the category
   * @throws VelmoraException when there is none there
   */
  public native CategoryItem getCategoryTreeItemByIndex1(int index, int[] expanded) throws VelmoraException;

  /**
   * The position of a category in the tree list.
   *
   * @param id the category
   * @param expanded the expanded categories
   * @return the position
   * @throws VelmoraException when it is not in the list
   */
  public native int getCategoryTreeItemIndex1(int id, int[] expanded) throws VelmoraException;

  /**
   * Categories in the order of the fully expanded tree, each once.
   *
   * @param categoryIDs the categories
   * @return the IDs
   * @throws VelmoraException when the tree cannot be read
   */
  public native int[] sortCategoryIDsAccordingToCategoryTree1(int[] categoryIDs) throws VelmoraException;

  /**
   * The IDs of the categories of that name, in tree order.
   *
   * @param name the name
   * @return the IDs
   * @throws VelmoraException when the tree cannot be read
   */
  public native int[] findCategoryIDs1(String name) throws VelmoraException;

  /**
   * The ID of the category at a path.
   *
   * @param parent the category the path starts below, null for the root
   * @param path the path
   * @return the ID
   * @throws VelmoraException when there is no category there
   */
  public native int getCategoryTreeItemIDByPath1(CategoryItem parent, String path) throws VelmoraException;
}
