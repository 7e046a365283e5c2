package com.orvan.velmora;

/** The tests' stand-in for the Java API's subclass of ItemCollection over asset records. */
public class RecordItemCollection extends ItemCollection {
  public RecordItemCollection(long address, Catalog catalog, String table) {
    super(address, catalog, table);
  }

  @Override
  public native Item createItem1(String templateName) throws VelmoraException;
  public native RecordItem createRecordItem1(String templateName) throws VelmoraException;
  public native RecordItem getRecordItemByID1(int id) throws VelmoraException;
  public native int find1(int[] categoryIDs, int flags, int combine) throws VelmoraException;

  @Override
  public native void finalizeNative1() throws VelmoraException;
}
