package com.orvan.velmora;

import com.orvan.velmora.fieldvalue.CategoriesFieldValue;

/** A record of a catalog's asset records ({@link Catalog#RECORDS}): an item with its categories. */
public final class RecordItem extends Item {
  // Made by the bridge.
  RecordItem(long address, int catalogID, int itemID) {
    super(address, catalogID, itemID);
  }

  /**
   * The record collection the record was read from.
   *
   * @return the collection
   * @throws VelmoraException when the record is gone
   */
  public native RecordItemCollection getRecordItemCollection1() throws VelmoraException;

  /**
   * The categories the record is assigned to.
   *
   * @return the value
   * @throws VelmoraException when the record is gone
   */
  public native CategoriesFieldValue getCategoriesValue1() throws VelmoraException;

  /**
   * Sets the categories the record is assigned to.
   *
   * @param value the categories
   * @throws VelmoraException when they cannot be set
   */
  public native void setCategoriesValue1(CategoriesFieldValue value) throws VelmoraException;
}
