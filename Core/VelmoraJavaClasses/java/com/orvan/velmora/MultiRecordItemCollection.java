package com.orvan.velmora;

import com.orvan.velmora.utils.JPack;
import java.util.Date;
import java.util.Map;

/** A multi-catalog collection of asset records ({@link Catalog#RECORDS} of each catalog). */
public final class MultiRecordItemCollection extends MultiItemCollection {
  // Made by the bridge.
  MultiRecordItemCollection(long address) {
    super(address, Catalog.RECORDS);
  }

  /**
   * A record of the list.
   *
   * @param catalogID the record's catalog
   * @param recordID the record
   * @return the record
   * @throws VelmoraException when the list does not hold it
   */
  public native RecordItem getRecordItemByID1(int catalogID, int recordID) throws VelmoraException;

  /**
   * The record collection of one catalog.
   *
   * @param catalogID the catalog
   * @return the collection
   * @throws VelmoraException when the catalog is not among them
   */
  public native RecordItemCollection getRecordItemCollection1(int catalogID) throws VelmoraException;

  /**
   * Searches the records assigned to categories, per catalog.
   *
   * @param categories the category IDs (int arrays) to search in each catalog, by catalog ID
   * @param flags the search flags
   * @param combine the combine mode
   * @throws VelmoraException when the search cannot be run
   */
  public native void find1(Map<Integer, Object> categories, int flags, int combine) throws VelmoraException;

  /**
   * Saves the list as a named collection set.
   *
   * @param name the collection set's name
   * @param option the set's option
   * @param flags its flags
   * @param expiration when it expires, null for never
   * @return the set's pack
   * @throws VelmoraException when it cannot be saved
   */
  public native JPack save1(String name, boolean option, int flags, Date expiration) throws VelmoraException;
}
