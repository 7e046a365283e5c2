package com.orvan.velmora;

/** The tests' stand-in for the Java API's subclass of ItemCollection: its constructor and its finaliser. */
public class CategoryItemCollection extends ItemCollection {
  public CategoryItemCollection(long address, Catalog catalog, String table) {
    super(address, catalog, table);
  }

  @Override
  public native void finalizeNative1() throws VelmoraException;
}
