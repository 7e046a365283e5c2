package com.orvan.velmora;

import com.orvan.velmora.utils.JPack;
import java.util.ArrayList;
import java.util.List;

/**
 * The tests' stand-in for the Java API's multi-catalog collection: the native-pointer field, the table, the natives,
 * and fire methods that append what they receive to {@link #events}, one line per event.
 */
public class MultiItemCollection {
  public long m_native;
  public final String table;

  /** Every event received, in order; readers synchronise on the list. */
  public static final List<String> events = new ArrayList<>();
  /** When set, the fire method of this name throws instead of recording. */
  public static volatile String throwIn;

  public MultiItemCollection(long address, String table) {
    m_native = address;
    this.table = table;
  }

  public static String[] takeEvents() {
    synchronized (events) {
      String[] taken = events.toArray(new String[0]);
      events.clear();
      return taken;
    }
  }

  private static void record(String method, long collection, String arguments) {
    if (method.equals(throwIn)) throw new IllegalStateException("thrown by " + method);
    synchronized (events) {
      events.add(method + " " + collection + " " + arguments);
    }
  }

  private static String text(GUID[] ids) {
    StringBuilder out = new StringBuilder("[");
    for (GUID id : ids) out.append(out.length() > 1 ? "," : "").append(Long.toHexString(id.m_data1));
    return out.append("]").toString();
  }

  public static void fireCollectionItemAdded(long collection, int catalog, int item, int index) {
    record("added", collection, catalog + " " + item + " " + index);
  }

  public static void fireCollectionItemUpdated(
      long collection, int catalog, int item, int oldIndex, int newIndex, boolean moved, GUID[] fields) {
    record("updated", collection, catalog + " " + item + " " + oldIndex + " " + newIndex + " " + moved + " "
        + text(fields));
  }

  public static void fireCollectionItemDeleted(long collection, int catalog, int item, int index) {
    record("deleted", collection, catalog + " " + item + " " + index);
  }

  public static void fireCollectionContentChanged(long collection, int catalog, int count) {
    record("content", collection, catalog + " " + count);
  }

  public static void fireCollectionSortingChanged(
      long collection, int catalog, boolean byFields, int direction, GUID[] fields, int[] directions) {
    record("sorting", collection, catalog + " " + byFields + " " + direction + " " + text(fields) + " "
        + java.util.Arrays.toString(directions).replace(" ", ""));
  }

  public static void fireCollectionCatalogAdded(long collection, int catalog) {
    record("catalogAdded", collection, Integer.toString(catalog));
  }

  public static void fireCollectionCatalogRemoved(long collection, int catalog) {
    record("catalogRemoved", collection, Integer.toString(catalog));
  }

  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  public native MultiItemCollection getInstance1(long address) throws VelmoraException;

  public native Server getServer1() throws VelmoraException;

  public native void close1() throws VelmoraException;

  public native MultiItemCollection clone1(boolean empty) throws VelmoraException;

  public native int[] getCatalogIDs1() throws VelmoraException;

  public native int[] getCatalogIDsInOrder1() throws VelmoraException;

  public native ItemCollection getItemCollection1(int catalogID) throws VelmoraException;

  public native void addItemCollection1(ItemCollection collection) throws VelmoraException;

  public native void removeItemCollection1(int catalogID) throws VelmoraException;

  public native int getItemCount1() throws VelmoraException;

  public native int getItemTotalCount1() throws VelmoraException;

  public native boolean hasItem1(int catalogID, int itemID) throws VelmoraException;

  public native int[] getItemIDs1(int start, int count) throws VelmoraException;

  public native int getItemPosition1(int catalogID, int itemID) throws VelmoraException;

  public native Item getItemByID1(int catalogID, int itemID) throws VelmoraException;

  public native void moveItem1(int from, int to) throws VelmoraException;

  public native int addItem1(int catalogID, int itemID) throws VelmoraException;

  public native void addItems1(int[] items) throws VelmoraException;

  public native int removeItem1(int catalogID, int itemID) throws VelmoraException;

  public native void removeItems1(int[] items) throws VelmoraException;

  public native void setSorting1(GUID field) throws VelmoraException;

  public native void setMultiSorting1(GUID[] fields, int[] directions) throws VelmoraException;

  public native void setSortDirection1(int direction) throws VelmoraException;

  public native GUID getSorting1() throws VelmoraException;

  public native GUID[] getMultiSortFieldUIDs1() throws VelmoraException;

  public native int[] getMultiSortDirections1() throws VelmoraException;

  public native int getSortDirection1() throws VelmoraException;

  public native void setFreesorted1() throws VelmoraException;

  public native void findAll1() throws VelmoraException;

  public native void find1(String query, int flags, int combine, String languages) throws VelmoraException;

  public native void find2(String table, int[] items, String filterName) throws VelmoraException;

  public native void find3(JPack buckets, int combine) throws VelmoraException;

  public native void addFilter1(String name, String query, String languages) throws VelmoraException;

  public native void addFilter2(String name, JPack buckets, boolean exclude) throws VelmoraException;

  public native void removeFilter1(String name) throws VelmoraException;

  public native AssetCollection doAssetAction1(String action, Asset asset) throws VelmoraException;

  public native JPack getItemFieldValues1(int[] items, GUID[] fields) throws VelmoraException;

  public native int[] getDailyStatistics1(GUID field, java.util.Date firstDay, int days) throws VelmoraException;

  public native JPack getItemFieldsWithStatistics1(GUID[] fields, String text) throws VelmoraException;

  public native JPack getItemFieldStatistics1(JPack range) throws VelmoraException;

  public native void updateWantedFields1(GUID[] fields) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
