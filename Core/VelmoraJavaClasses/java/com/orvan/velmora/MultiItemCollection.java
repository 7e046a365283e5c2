package com.orvan.velmora;

import com.orvan.velmora.utils.EventRoute;
import com.orvan.velmora.utils.JPack;
import java.util.Date;

/**
 * One ordered list of items drawn from several catalogs, each item named by its catalog ID and item ID; lists of
 * items cross as flat int arrays of pairs (catalog ID, item ID). Its changes are heard through
 * {@link #addCollectionListener(CollectionListener)}.
 */
public class MultiItemCollection extends NativeObject {
  private static final EventRoute<CollectionListener> EVENTS = new EventRoute<>();

  private final String table;

  // Made by the bridge.
  MultiItemCollection(long address, String table) {
    super(address, MultiItemCollection::release, ItemCollection.LIVE);
    this.table = table;
  }

  private MultiItemCollection(Twin twin, long address) {
    super(twin, address);
    table = null;
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new MultiItemCollection(twin, address).finalizeNative1();
  }

  /**
   * The table of the collection's catalogs.
   *
   * @return the table's name
   */
  public String getTableName() {
    return table;
  }

  /**
   * Hears the changes of this collection until the listener is removed or this object is closed or collected.
   *
   * @param listener the listener
   */
  public void addCollectionListener(CollectionListener listener) {
    long source = identity();
    EVENTS.add(source, listener);
    atRelease(() -> EVENTS.remove(source, listener));
  }

  /**
   * Stops hearing this collection's changes.
   *
   * @param listener the listener
   */
  public void removeCollectionListener(CollectionListener listener) {
    EVENTS.remove(identity(), listener);
  }

  /**
   * Hears the changes of every multi-catalog collection of the process.
   *
   * @param listener the listener
   */
  public static void addCollectionListenerForAll(CollectionListener listener) {
    EVENTS.addForAll(listener);
  }

  /**
   * Stops hearing the changes of every multi-catalog collection.
   *
   * @param listener the listener
   */
  public static void removeCollectionListenerForAll(CollectionListener listener) {
    EVENTS.removeForAll(listener);
  }

  // ---- The system's events, on its threads

  private static void fireCollectionItemAdded(long collection, int catalog, int item, int index) {
    EVENTS.deliver(collection, l -> l.itemAdded(collection, catalog, item, index));
  }

  private static void fireCollectionItemUpdated(
      long collection, int catalog, int item, int oldIndex, int newIndex, boolean moved, GUID[] fields) {
    EVENTS.deliver(collection, l -> l.itemUpdated(collection, catalog, item, oldIndex, newIndex, moved, fields));
  }

  private static void fireCollectionItemDeleted(long collection, int catalog, int item, int index) {
    EVENTS.deliver(collection, l -> l.itemDeleted(collection, catalog, item, index));
  }

  private static void fireCollectionContentChanged(long collection, int catalog, int count) {
    EVENTS.deliver(collection, l -> l.contentChanged(collection, catalog, count));
  }

  private static void fireCollectionSortingChanged(
      long collection, int catalog, boolean byFields, int direction, GUID[] fields, int[] directions) {
    EVENTS.deliver(collection, l -> l.sortingChanged(collection, catalog, byFields, direction, fields, directions));
  }

  private static void fireCollectionCatalogAdded(long collection, int catalog) {
    EVENTS.deliver(collection, l -> l.catalogAdded(collection, catalog));
  }

  private static void fireCollectionCatalogRemoved(long collection, int catalog) {
    EVENTS.deliver(collection, l -> l.catalogRemoved(collection, catalog));
  }

  // ---- Natives

  /**
   * The collection's session.
   *
   * @return the session
   * @throws VelmoraException when the collection is gone
   */
  public native VelmoraSession getVelmoraSession1() throws VelmoraException;

  /**
   * A new object of the collection that an event names.
   *
   * @param address the identity an event named
   * @return the collection
   * @throws VelmoraException when no live collection has that identity
   */
  public native MultiItemCollection getInstance1(long address) throws VelmoraException;

  /**
   * The server the collection belongs to.
   *
   * @return the server, null for a collection of local catalogs
   * @throws VelmoraException when the collection is gone
   */
  public native Server getServer1() throws VelmoraException;

  /**
   * Closes the native collection; see also {@link #close()}.
   *
   * @throws VelmoraException when it cannot be closed
   */
  public native void close1() throws VelmoraException;

  /**
   * A copy of the collection, of the same kind.
   *
   * @param empty without items (else with a copy of the list)
   * @return the copy
   * @throws VelmoraException when it cannot be made
   */
  public native MultiItemCollection clone1(boolean empty) throws VelmoraException;

  /**
   * The IDs of the collection's catalogs, ascending.
   *
   * @return the IDs
   * @throws VelmoraException when the collection is gone
   */
  public native int[] getCatalogIDs1() throws VelmoraException;

  /**
   * The IDs of the collection's catalogs, in the collection's order.
   *
   * @return the IDs
   * @throws VelmoraException when the collection is gone
   */
  public native int[] getCatalogIDsInOrder1() throws VelmoraException;

  /**
   * The collection of one of the catalogs.
   *
   * @param catalogID the catalog
   * @return the collection
   * @throws VelmoraException when the catalog is not among them
   */
  public native ItemCollection getItemCollection1(int catalogID) throws VelmoraException;

  /**
   * Adds a catalog's collection.
   *
   * @param collection a catalog's collection
   * @throws VelmoraException when it cannot be added
   */
  public native void addItemCollection1(ItemCollection collection) throws VelmoraException;

  /**
   * Removes a catalog.
   *
   * @param catalogID the catalog
   * @throws VelmoraException when it is not among them
   */
  public native void removeItemCollection1(int catalogID) throws VelmoraException;

  /**
   * The number of items in the list.
   *
   * @return the number
   * @throws VelmoraException when the collection is gone
   */
  public native int getItemCount1() throws VelmoraException;

  /**
   * The number of items of the tables of all the catalogs.
   *
   * @return the number
   * @throws VelmoraException when the collection is gone
   */
  public native int getItemTotalCount1() throws VelmoraException;

  /**
   * Whether the list holds an item.
   *
   * @param catalogID the item's catalog
   * @param itemID the item
   * @return whether it does
   * @throws VelmoraException when the collection is gone
   */
  public native boolean hasItem1(int catalogID, int itemID) throws VelmoraException;

  /**
   * The items at some positions: pairs of catalog ID and item ID.
   *
   * @param start the first position, from 0
   * @param count how many at most
   * @return the pairs, flat
   * @throws VelmoraException when the collection is gone
   */
  public native int[] getItemIDs1(int start, int count) throws VelmoraException;

  /**
   * The position of an item.
   *
   * @param catalogID the item's catalog
   * @param itemID the item
   * @return the position
   * @throws VelmoraException when the list does not hold it
   */
  public native int getItemPosition1(int catalogID, int itemID) throws VelmoraException;

  /**
   * An item of the list.
   *
   * @param catalogID the item's catalog
   * @param itemID the item
   * @return the item
   * @throws VelmoraException when the list does not hold it
   */
  public native Item getItemByID1(int catalogID, int itemID) throws VelmoraException;

  /**
   * Moves an item by position.
   *
   * @param from the position
   * @param to the new position
   * @throws VelmoraException when it cannot be moved
   */
  public native void moveItem1(int from, int to) throws VelmoraException;

  /**
   * Adds an item.
   *
   * @param catalogID the item's catalog
   * @param itemID the item
   * @return its position
   * @throws VelmoraException when it cannot be added
   */
  public native int addItem1(int catalogID, int itemID) throws VelmoraException;

  /**
   * Adds items.
   *
   * @param items pairs of catalog ID and item ID, flat
   * @throws VelmoraException when they cannot be added
   */
  public native void addItems1(int[] items) throws VelmoraException;

  /**
   * Removes an item.
   *
   * @param catalogID the item's catalog
   * @param itemID the item
   * @return what the collection reports
   * @throws VelmoraException when it cannot be removed
   */
  public native int removeItem1(int catalogID, int itemID) throws VelmoraException;

  /**
   * Removes items.
   *
   * @param items pairs of catalog ID and item ID, flat
   * @throws VelmoraException when they cannot be removed
   */
  public native void removeItems1(int[] items) throws VelmoraException;

  /**
   * Sorts the list by one field.
   *
   * @param field the field
   * @throws VelmoraException when the field cannot sort
   */
  public native void setSorting1(GUID field) throws VelmoraException;

  /**
   * Sorts the list by several fields.
   *
   * @param fields the fields
   * @param directions their directions
   * @throws VelmoraException when the fields cannot sort
   */
  public native void setMultiSorting1(GUID[] fields, int[] directions) throws VelmoraException;

  /**
   * Sets the sort direction.
   *
   * @param direction the direction
   * @throws VelmoraException when it cannot be set
   */
  public native void setSortDirection1(int direction) throws VelmoraException;

  /**
   * The first sort field.
   *
   * @return the field, null when the list is not sorted by fields
   * @throws VelmoraException when the collection is gone
   */
  public native GUID getSorting1() throws VelmoraException;

  /**
   * The sort fields.
   *
   * @return the fields, null when the list is not sorted by fields
   * @throws VelmoraException when the collection is gone
   */
  public native GUID[] getMultiSortFieldUIDs1() throws VelmoraException;

  /**
   * The directions of the sort fields.
   *
   * @return the directions, null when the list is not sorted by fields
   * @throws VelmoraException when the collection is gone
   */
  public native int[] getMultiSortDirections1() throws VelmoraException;

  /**
   * The sort direction, also of a list ordered by hand.
   *
   * @return the direction
   * @throws VelmoraException when the collection is gone
   */
  public native int getSortDirection1() throws VelmoraException;

  /**
   * Makes the present order an order by hand.
   *
   * @throws VelmoraException when the collection is gone
   */
  public native void setFreesorted1() throws VelmoraException;

  /**
   * Puts every item of the catalogs into the list.
   *
   * @throws VelmoraException when the search cannot be run
   */
  public native void findAll1() throws VelmoraException;

  /**
   * Searches the catalogs with a query text.
   *
   * @param query the query text
   * @param flags the parser's options
   * @param combine 0 replaces the list, 1 searches within it, 2 adds to it
   * @param languages the languages of the operator words, null for the user's
   * @throws VelmoraException when the query cannot be read or run
   */
  public native void find1(String query, int flags, int combine, String languages) throws VelmoraException;

  /**
   * Finds what a record filter's relation reaches from some items.
   *
   * @param table the table
   * @param items the start items, pairs flat
   * @param filterName the record filter's name
   * @throws VelmoraException when the search cannot be run
   */
  public native void find2(String table, int[] items, String filterName) throws VelmoraException;

  /**
   * Searches by a statistics field list.
   *
   * @param buckets the statistics field list
   * @param combine the combine mode
   * @throws VelmoraException when the search cannot be run
   */
  public native void find3(JPack buckets, int combine) throws VelmoraException;

  /**
   * Adds a filter that the list is kept to.
   *
   * @param name the filter's name
   * @param query its query text
   * @param languages the languages of its operator words
   * @throws VelmoraException when the query cannot be read
   */
  public native void addFilter1(String name, String query, String languages) throws VelmoraException;

  /**
   * Adds a filter of a statistics field list.
   *
   * @param name the filter's name
   * @param buckets a statistics field list
   * @param exclude the filter's flag
   * @throws VelmoraException when it cannot be added
   */
  public native void addFilter2(String name, JPack buckets, boolean exclude) throws VelmoraException;

  /**
   * Removes a filter.
   *
   * @param name the filter's name
   * @throws VelmoraException when there is no such filter
   */
  public native void removeFilter1(String name) throws VelmoraException;

  /**
   * Runs an asset action.
   *
   * @param action the action's name
   * @param asset the asset
   * @return the assets it made
   * @throws VelmoraException when it cannot be run
   */
  public native AssetCollection doAssetAction1(String action, Asset asset) throws VelmoraException;

  /**
   * The values of some fields of many items at once.
   *
   * @param items pairs of catalog ID and item ID, null for the whole list
   * @param fields the fields
   * @return the values' pack
   * @throws VelmoraException when they cannot be read
   */
  public native JPack getItemFieldValues1(int[] items, GUID[] fields) throws VelmoraException;

  /**
   * The number of items whose date falls on each day.
   *
   * @param field a date field
   * @param firstDay the first day
   * @param days how many days
   * @return one count a day
   * @throws VelmoraException when they cannot be counted
   */
  public native int[] getDailyStatistics1(GUID field, Date firstDay, int days) throws VelmoraException;

  /**
   * The value ranges of some fields.
   *
   * @param fields the fields
   * @param text the text
   * @return a list pack of ranges
   * @throws VelmoraException when they cannot be made
   */
  public native JPack getItemFieldsWithStatistics1(GUID[] fields, String text) throws VelmoraException;

  /**
   * The statistics of one value range.
   *
   * @param range one field value range
   * @return a list pack of ranges
   * @throws VelmoraException when they cannot be made
   */
  public native JPack getItemFieldStatistics1(JPack range) throws VelmoraException;

  /**
   * Tells the collection which fields its items will be read for.
   *
   * @param fields the fields
   * @throws VelmoraException when the fields are not the tables'
   */
  public native void updateWantedFields1(GUID[] fields) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}
