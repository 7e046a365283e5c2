package com.orvan.velmora;

import com.orvan.velmora.fieldvalue.CategoriesFieldValue;

/** The tests' stand-in for the Java API's asset record item. */
public class RecordItem extends Item {
  public RecordItem(long address, int catalogID, int itemID) {
    super(address, catalogID, itemID);
  }

  public native RecordItemCollection getRecordItemCollection1() throws VelmoraException;
  public native CategoriesFieldValue getCategoriesValue1() throws VelmoraException;
  public native void setCategoriesValue1(CategoriesFieldValue value) throws VelmoraException;
}
