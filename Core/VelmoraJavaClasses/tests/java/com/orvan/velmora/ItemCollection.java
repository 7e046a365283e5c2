package com.orvan.velmora;

import java.util.ArrayList;
import java.util.List;

/**
 * The tests' stand-in for the Java API's item collection: what its constructor was given, the natives, and fire
 * methods that append what they receive to {@link #events}, one line per event.
 */
public class ItemCollection {
  public long m_native;
  public final Catalog catalog;
  public final String table;

  /** Every event received, in order; readers synchronise on the list. */
  public static final List<String> events = new ArrayList<>();
  /** When set, the fire method of this name throws instead of recording. */
  public static volatile String throwIn;

  public ItemCollection(long address, Catalog catalog, String table) {
    m_native = address;
    this.catalog = catalog;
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

  private static String text(GUID id) {
    return id == null ? "null" : Long.toHexString(id.m_data1);
  }

  private static String text(GUID[] ids) {
    StringBuilder out = new StringBuilder("[");
    for (GUID id : ids) out.append(out.length() > 1 ? "," : "").append(text(id));
    return out.append("]").toString();
  }

  private static String text(int[] values) {
    return java.util.Arrays.toString(values).replace(" ", "");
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
        + text(directions));
  }

  public static void fireCatalogingStarted(long collection, GUID run, int purpose) {
    record("started", collection, text(run) + " " + purpose);
  }

  public static void fireCatalogingFinished(long collection, GUID run, boolean canceled) {
    record("finished", collection, text(run) + " " + canceled);
  }

  public static void fireCountingAssets(long collection, GUID run, int count) {
    record("counting", collection, text(run) + " " + count);
  }

  public static void fireAssetAdded(long collection, GUID run, int number, String name, int item) {
    record("assetAdded", collection, text(run) + " " + number + " " + name + " " + item);
  }

  public static void fireAssetUpdated(long collection, GUID run, int number, String name, int item) {
    record("assetUpdated", collection, text(run) + " " + number + " " + name + " " + item);
  }

  public static void fireAssetIgnored(long collection, GUID run, int number, String name) {
    record("assetIgnored", collection, text(run) + " " + number + " " + name);
  }

  public static void fireAssetFailed(long collection, GUID run, int number, String name, String error) {
    record("assetFailed", collection, text(run) + " " + number + " " + name + " " + error);
  }

  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  public native ItemCollection getInstance1(long address) throws VelmoraException;

  public native ItemCollection clone1() throws VelmoraException;

  public native void close1() throws VelmoraException;

  public native void find1(String query, int flags, int combine, String languages) throws VelmoraException;

  public native void find2(Asset asset) throws VelmoraException;

  public native void findAll1() throws VelmoraException;

  public native void addFilter1(String name, String query, String languages) throws VelmoraException;

  public native void removeFilter1(String name) throws VelmoraException;

  public native int getItemCount1() throws VelmoraException;

  public native int getItemTotalCount1() throws VelmoraException;

  public native boolean hasItem1(int id) throws VelmoraException;

  public native Item createItem1(String templateName) throws VelmoraException;

  public native int[] getItemIDs1(int start, int count) throws VelmoraException;

  public native Item getItemByID1(int id) throws VelmoraException;

  public native void addItemByID1(int id) throws VelmoraException;

  public native int addItemsByID1(int[] ids) throws VelmoraException;

  public native int removeItemsByID1(int[] ids) throws VelmoraException;

  public native void moveItem1(int from, int to) throws VelmoraException;

  public native void moveItem2(int id, int to) throws VelmoraException;

  public native int getItemPosition1(int id) throws VelmoraException;

  public native void setSorting1(GUID field) throws VelmoraException;

  public native void setMultiSorting1(GUID[] fields, int[] directions) throws VelmoraException;

  public native void setSortDirection1(int direction) throws VelmoraException;

  public native GUID getSorting1() throws VelmoraException;

  public native GUID[] getMultiSortFieldUIDs1() throws VelmoraException;

  public native int[] getMultiSortDirections1() throws VelmoraException;

  public native int getSortDirection1() throws VelmoraException;

  public native void setFreesorted1() throws VelmoraException;

  public native Layout getLayout1() throws VelmoraException;

  public native void updateWantedFields1(GUID[] fields) throws VelmoraException;

  public native void catalogAsset1(GUID run, Asset asset, String setName, String name2, int flags, int[] categories)
      throws VelmoraException;

  public native void catalogAssets1(
      GUID run, AssetCollection assets, String setName, String name2, int flags, int[] categories)
      throws VelmoraException;

  public native int[] updateItems1(GUID run, int[] ids, String setName, String name2, boolean force,
      boolean includeContained, boolean deleteOrphans, GUID[] fields) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
