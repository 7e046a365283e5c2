package com.orvan.velmora;

/** The tests' stand-in for the Java API's category item. */
public class CategoryItem extends Item {
  public CategoryItem(long address, int catalogID, int itemID) {
    super(address, catalogID, itemID);
  }
}
