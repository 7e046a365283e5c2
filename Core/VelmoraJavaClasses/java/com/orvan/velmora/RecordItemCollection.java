package com.orvan.velmora;

/** A collection over a catalog's asset records ({@link Catalog#RECORDS}); its items are {@link RecordItem}s. */
public final class RecordItemCollection extends ItemCollection {
  // Made by the bridge.
  RecordItemCollection(long address, Catalog catalog, String table) {
    super(address, catalog, table);
  }

  /**
   * Creates a new record; the item is a {@link RecordItem}.
   *
   * @param templateName the name of a permission template, null for none
   * @return the record, to be filled and saved
   * @throws VelmoraException when it cannot be created
   */
  @Override
  public native Item createItem1(String templateName) throws VelmoraException;

  /**
   * Creates a new record.
   *
   * @param templateName the name of a permission template, null for none
   * @return the record, to be filled and saved
   * @throws VelmoraException when it cannot be created
   */
  public native RecordItem createRecordItem1(String templateName) throws VelmoraException;

  /**
   * A record of the collection.
   *
   * @param id the record
   * @return the record
   * @throws VelmoraException when the collection does not hold it
   */
  public native RecordItem getRecordItemByID1(int id) throws VelmoraException;

  /**
   * Searches the records assigned to categories.
   *
   * @param categoryIDs the categories
   * @param flags the search flags
   * @param combine 0 replaces the content, 1 searches within it, 2 adds to it
   * @return the number of items afterwards
   * @throws VelmoraException when the search cannot be run
   */
  public native int find1(int[] categoryIDs, int flags, int combine) throws VelmoraException;
}
