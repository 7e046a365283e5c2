package com.orvan.velmora;

/** A category of a catalog's category tree ({@link Catalog#CATEGORIES}): an item with its place in the tree. */
public final class CategoryItem extends Item {
  // Made by the bridge.
  CategoryItem(long address, int catalogID, int itemID) {
    super(address, catalogID, itemID);
  }

  /**
   * The category collection the category belongs to.
   *
   * @return the collection
   * @throws VelmoraException when the category is gone
   */
  public native CategoryItemCollection getCategoryItemCollection1() throws VelmoraException;

  /**
   * Deletes the category and its metadata.
   *
   * @throws VelmoraException when it cannot be deleted
   */
  public native void deleteItem1() throws VelmoraException;

  /**
   * Whether the category has sub-categories.
   *
   * @return whether it has
   * @throws VelmoraException when the category is gone
   */
  public native boolean hasSubCategories1() throws VelmoraException;

  /**
   * The IDs of the direct sub-categories, in tree order.
   *
   * @return the IDs
   * @throws VelmoraException when the category is gone
   */
  public native int[] getSubCategoryIDs1() throws VelmoraException;

  /**
   * The original of a related category.
   *
   * @return the original
   * @throws VelmoraException when the category has none
   */
  public native CategoryItem getOriginalCategory1() throws VelmoraException;

  /**
   * The IDs of the related categories, ascending.
   *
   * @return the IDs
   * @throws VelmoraException when the category is gone
   */
  public native int[] getRelatedCategoryIDs1() throws VelmoraException;

  /**
   * The parent category.
   *
   * @return the parent, null for the catalog's root category
   * @throws VelmoraException when the category is gone
   */
  public native CategoryItem getParentCategoryItem1() throws VelmoraException;

  /**
   * The next category under the same parent.
   *
   * @return the category, null after the last
   * @throws VelmoraException when the category is gone
   */
  public native CategoryItem getNextSiblingCategoryItem1() throws VelmoraException;

  /**
   * The first sub-category.
   *
   * @return the category, null when there is none
   * @throws VelmoraException when the category is gone
   */
  public native CategoryItem getFirstChildCategoryItem1() throws VelmoraException;

  /**
   * Whether the category may be placed under another.
   *
   * @param parent the category to place it under
   * @return whether it may
   * @throws VelmoraException when the argument is missing
   */
  public native boolean canBeChildOf1(CategoryItem parent) throws VelmoraException;

  /**
   * The category's type.
   *
   * @return the type
   * @throws VelmoraException when the category is gone
   */
  public native int getType1() throws VelmoraException;

  /**
   * Whether the category is disabled.
   *
   * @return whether it is
   * @throws VelmoraException when the category is gone
   */
  public native boolean isDisabled1() throws VelmoraException;

  /**
   * The category's level in the tree; 1 below the root.
   *
   * @return the level
   * @throws VelmoraException when the category is gone
   */
  public native int getLevel1() throws VelmoraException;

  /**
   * The category's full path in the tree.
   *
   * @return the path
   * @throws VelmoraException when the category is gone
   */
  public native String getCategoryTreePath1() throws VelmoraException;

  /**
   * The IDs of the categories on the category's path.
   *
   * @return the IDs
   * @throws VelmoraException when the category is gone
   */
  public native int[] getCategoryTreePathIDs1() throws VelmoraException;

  /**
   * Creates a sub-category.
   *
   * @param name its name
   * @return the new category
   * @throws VelmoraException when it cannot be created
   */
  public native CategoryItem createCategoryItem1(String name) throws VelmoraException;

  /**
   * Creates the categories of a path, reusing those that exist.
   *
   * @param path the path below this category
   * @return the last category of the path
   * @throws VelmoraException when they cannot be created
   */
  public native CategoryItem createCategoryItems1(String path) throws VelmoraException;

  /**
   * Creates below this category a related category of another.
   *
   * @param original the original category
   * @param name its name
   * @return the new category
   * @throws VelmoraException when it cannot be created
   */
  public native CategoryItem createRelatedCategoryItem1(CategoryItem original, String name) throws VelmoraException;

  /**
   * Creates a directory category.
   *
   * @param volumeID the first number of the directory
   * @param directoryID the second
   * @param name its name
   * @return the new category
   * @throws VelmoraException when it cannot be created
   */
  public native CategoryItem createDirectoryCategoryItem1(int volumeID, int directoryID, String name)
      throws VelmoraException;

  /**
   * Creates a path directory category.
   *
   * @param path the folder's path
   * @param name its name
   * @return the new category
   * @throws VelmoraException when it cannot be created
   */
  public native CategoryItem createPathDirectoryCategoryItem1(String path, String name) throws VelmoraException;

  /**
   * Creates a URL directory category.
   *
   * @param url the folder's URL
   * @param name its name
   * @return the new category
   * @throws VelmoraException when it cannot be created
   */
  public native CategoryItem createURLDirectoryCategoryItem1(String url, String name) throws VelmoraException;
}
