package com.orvan.velmora;

/** The tests' stand-in for the Java API's category item. */
public class CategoryItem extends Item {
  public CategoryItem(long address, int catalogID, int itemID) {
    super(address, catalogID, itemID);
  }

  public native CategoryItemCollection getCategoryItemCollection1() throws VelmoraException;
  public native void deleteItem1() throws VelmoraException;
  public native boolean hasSubCategories1() throws VelmoraException;
  public native int[] getSubCategoryIDs1() throws VelmoraException;
  public native CategoryItem getOriginalCategory1() throws VelmoraException;
  public native int[] getRelatedCategoryIDs1() throws VelmoraException;
  public native CategoryItem getParentCategoryItem1() throws VelmoraException;
  public native CategoryItem getNextSiblingCategoryItem1() throws VelmoraException;
  public native CategoryItem getFirstChildCategoryItem1() throws VelmoraException;
  public native boolean canBeChildOf1(CategoryItem parent) throws VelmoraException;
  public native int getType1() throws VelmoraException;
  public native boolean isDisabled1() throws VelmoraException;
  public native int getLevel1() throws VelmoraException;
  public native String getCategoryTreePath1() throws VelmoraException;
  public native int[] getCategoryTreePathIDs1() throws VelmoraException;
  public native CategoryItem createCategoryItem1(String name) throws VelmoraException;
  public native CategoryItem createCategoryItems1(String path) throws VelmoraException;
  public native CategoryItem createRelatedCategoryItem1(CategoryItem original, String name) throws VelmoraException;
  public native CategoryItem createDirectoryCategoryItem1(int volumeID, int directoryID, String name)
      throws VelmoraException;
  public native CategoryItem createPathDirectoryCategoryItem1(String path, String name) throws VelmoraException;
  public native CategoryItem createURLDirectoryCategoryItem1(String url, String name) throws VelmoraException;
}
