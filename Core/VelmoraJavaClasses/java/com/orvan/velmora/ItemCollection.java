package com.orvan.velmora;

import com.orvan.velmora.utils.EventRoute;

/**
 * A filtered and sorted view of one table of one catalog: item IDs in an order. It searches the table, adds and
 * removes items, sorts them, reads and creates items, and catalogs assets into the table.
 *
 * <p>A collection that searches a catalog on a server keeps its results there until it is released: close it, or
 * let the collector release it. Its changes and its cataloging runs are heard through
 * {@link #addCollectionListener(CollectionListener)} and {@link #addCatalogingListener(CatalogingListener)}.
 */
public class ItemCollection extends NativeObject {
  /** The item collections alive, which hold their results on their server. */
  static final Budget LIVE = new Budget(32);

  private static final EventRoute<CollectionListener> COLLECTION_EVENTS = new EventRoute<>();
  private static final EventRoute<CatalogingListener> CATALOGING_EVENTS = new EventRoute<>();

  // Read by name by the native side's tests.
  private final Catalog catalog;
  private final String table;

  // Made by the bridge.
  ItemCollection(long address, Catalog catalog, String table) {
    super(address, ItemCollection::release, LIVE);
    this.catalog = catalog;
    this.table = table;
  }

  private ItemCollection(Twin twin, long address) {
    super(twin, address);
    catalog = null;
    table = null;
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new ItemCollection(twin, address).finalizeNative1();
  }

  /**
   * The catalog of the collection.
   *
   * @return the catalog
   */
  public Catalog getCatalog() {
    return catalog;
  }

  /**
   * The collection's table.
   *
   * @return the table's name
   */
  public String getTableName() {
    return table;
  }

  /**
   * The IDs of all the collection's items, in collection order.
   *
   * @return the IDs
   * @throws VelmoraException when the collection is gone
   */
  public int[] getItemIDs() throws VelmoraException {
    return getItemIDs1(0, getItemCount1());
  }

  /**
   * Hears the changes of this collection (of its native collection, whichever Java object stands for it), until
   * the listener is removed or this object is closed or collected.
   *
   * @param listener the listener
   */
  public void addCollectionListener(CollectionListener listener) {
    long source = identity();
    COLLECTION_EVENTS.add(source, listener);
    atRelease(() -> COLLECTION_EVENTS.remove(source, listener));
  }

  /**
   * Stops hearing this collection's changes.
   *
   * @param listener the listener
   */
  public void removeCollectionListener(CollectionListener listener) {
    COLLECTION_EVENTS.remove(identity(), listener);
  }

  /**
   * Hears the cataloging runs of this collection.
   *
   * @param listener the listener
   */
  public void addCatalogingListener(CatalogingListener listener) {
    long source = identity();
    CATALOGING_EVENTS.add(source, listener);
    atRelease(() -> CATALOGING_EVENTS.remove(source, listener));
  }

  /**
   * Stops hearing this collection's cataloging runs.
   *
   * @param listener the listener
   */
  public void removeCatalogingListener(CatalogingListener listener) {
    CATALOGING_EVENTS.remove(identity(), listener);
  }

  /**
   * Hears the changes of every item collection of the process, also of those the system makes for itself.
   *
   * @param listener the listener
   */
  public static void addCollectionListenerForAll(CollectionListener listener) {
    COLLECTION_EVENTS.addForAll(listener);
  }

  /**
   * Stops hearing the changes of every collection.
   *
   * @param listener the listener
   */
  public static void removeCollectionListenerForAll(CollectionListener listener) {
    COLLECTION_EVENTS.removeForAll(listener);
  }

  /**
   * Hears the cataloging runs of every item collection of the process.
   *
   * @param listener the listener
   */
  public static void addCatalogingListenerForAll(CatalogingListener listener) {
    CATALOGING_EVENTS.addForAll(listener);
  }

  /**
   * Stops hearing the cataloging runs of every collection.
   *
   * @param listener the listener
   */
  public static void removeCatalogingListenerForAll(CatalogingListener listener) {
    CATALOGING_EVENTS.removeForAll(listener);
  }

  // ---- The system's events, on its threads

  private static void fireCollectionItemAdded(long collection, int catalog, int item, int index) {
    COLLECTION_EVENTS.deliver(collection, l -> l.itemAdded(collection, catalog, item, index));
  }

  private static void fireCollectionItemUpdated(
      long collection, int catalog, int item, int oldIndex, int newIndex, boolean moved, GUID[] fields) {
    COLLECTION_EVENTS.deliver(collection, l -> l.itemUpdated(collection, catalog, item, oldIndex, newIndex, moved,
        fields));
  }

  private static void fireCollectionItemDeleted(long collection, int catalog, int item, int index) {
    COLLECTION_EVENTS.deliver(collection, l -> l.itemDeleted(collection, catalog, item, index));
  }

  private static void fireCollectionContentChanged(long collection, int catalog, int count) {
    COLLECTION_EVENTS.deliver(collection, l -> l.contentChanged(collection, catalog, count));
  }

  private static void fireCollectionSortingChanged(
      long collection, int catalog, boolean byFields, int direction, GUID[] fields, int[] directions) {
    COLLECTION_EVENTS.deliver(collection, l -> l.sortingChanged(collection, catalog, byFields, direction, fields,
        directions));
  }

  private static void fireCatalogingStarted(long collection, GUID run, int purpose) {
    CATALOGING_EVENTS.deliver(collection, l -> l.started(collection, run, purpose));
  }

  private static void fireCatalogingFinished(long collection, GUID run, boolean canceled) {
    CATALOGING_EVENTS.deliver(collection, l -> l.finished(collection, run, canceled));
  }

  private static void fireCountingAssets(long collection, GUID run, int count) {
    CATALOGING_EVENTS.deliver(collection, l -> l.counting(collection, run, count));
  }

  private static void fireAssetAdded(long collection, GUID run, int number, String name, int item) {
    CATALOGING_EVENTS.deliver(collection, l -> l.assetAdded(collection, run, number, name, item));
  }

  private static void fireAssetUpdated(long collection, GUID run, int number, String name, int item) {
    CATALOGING_EVENTS.deliver(collection, l -> l.assetUpdated(collection, run, number, name, item));
  }

  private static void fireAssetIgnored(long collection, GUID run, int number, String name) {
    CATALOGING_EVENTS.deliver(collection, l -> l.assetIgnored(collection, run, number, name));
  }

  private static void fireAssetFailed(long collection, GUID run, int number, String name, String error) {
    CATALOGING_EVENTS.deliver(collection, l -> l.assetFailed(collection, run, number, name, error));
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
  public native ItemCollection getInstance1(long address) throws VelmoraException;

  /**
   * A copy of the collection, of the same kind.
   *
   * @return the copy
   * @throws VelmoraException when it cannot be made
   */
  public native ItemCollection clone1() throws VelmoraException;

  /**
   * Closes the native collection: it drops its content and search; see also {@link #close()}.
   *
   * @throws VelmoraException when it cannot be closed
   */
  public native void close1() throws VelmoraException;

  /**
   * Searches the table with a query text.
   *
   * @param query the query text
   * @param flags the parser's options
   * @param combine 0 replaces the content, 1 searches within it, 2 adds to it
   * @param languages the languages whose operator words are read, null for the user's
   * @throws VelmoraException when the query cannot be read or run
   */
  public native void find1(String query, int flags, int combine, String languages) throws VelmoraException;

  /**
   * Searches the items of an asset.
   *
   * @param asset the asset
   * @throws VelmoraException when the search cannot be run
   */
  public native void find2(Asset asset) throws VelmoraException;

  /**
   * Puts every item of the table into the collection.
   *
   * @throws VelmoraException when the search cannot be run
   */
  public native void findAll1() throws VelmoraException;

  /**
   * Adds a filter that the content is kept to.
   *
   * @param name the filter's name
   * @param query its query text
   * @param languages the languages of its operator words
   * @throws VelmoraException when the query cannot be read
   */
  public native void addFilter1(String name, String query, String languages) throws VelmoraException;

  /**
   * Removes a filter.
   *
   * @param name the filter's name
   * @throws VelmoraException when there is no such filter
   */
  public native void removeFilter1(String name) throws VelmoraException;

  /**
   * The number of items in the collection.
   *
   * @return the number
   * @throws VelmoraException when the collection is gone
   */
  public native int getItemCount1() throws VelmoraException;

  /**
   * The number of records of the whole table.
   *
   * @return the number
   * @throws VelmoraException when the collection is gone
   */
  public native int getItemTotalCount1() throws VelmoraException;

  /**
   * Whether the collection holds an item.
   *
   * @param id the item
   * @return whether it does
   * @throws VelmoraException when the collection is gone
   */
  public native boolean hasItem1(int id) throws VelmoraException;

  /**
   * Creates a new item of the table.
   *
   * @param templateName the name of a permission template, null for none
   * @return the item, to be filled and saved
   * @throws VelmoraException when it cannot be created
   */
  public native Item createItem1(String templateName) throws VelmoraException;

  /**
   * The IDs of the items at some positions, in collection order.
   *
   * @param start the first position, from 0
   * @param count how many at most
   * @return the IDs
   * @throws VelmoraException when the collection is gone
   */
  public native int[] getItemIDs1(int start, int count) throws VelmoraException;

  /**
   * An item of the collection.
   *
   * @param id the item
   * @return the item
   * @throws VelmoraException when the collection does not hold it
   */
  public native Item getItemByID1(int id) throws VelmoraException;

  /**
   * Adds an item.
   *
   * @param id the item
   * @throws VelmoraException when it cannot be added
   */
  public native void addItemByID1(int id) throws VelmoraException;

  /**
   * Adds items, in array order.
   *
   * @param ids the items
   * @return the number added
   * @throws VelmoraException when they cannot be added
   */
  public native int addItemsByID1(int[] ids) throws VelmoraException;

  /**
   * Removes items.
   *
   * @param ids the items
   * @return the number removed
   * @throws VelmoraException when they cannot be removed
   */
  public native int removeItemsByID1(int[] ids) throws VelmoraException;

  /**
   * Moves an item by position.
   *
   * @param from the position
   * @param to the new position
   * @throws VelmoraException when it cannot be moved
   */
  public native void moveItem1(int from, int to) throws VelmoraException;

  /**
   * Moves an item by ID.
   *
   * @param id the item
   * @param to the new position
   * @throws VelmoraException when it cannot be moved
   */
  public native void moveItem2(int id, int to) throws VelmoraException;

  /**
   * The position of an item.
   *
   * @param id the item
   * @return the position
   * @throws VelmoraException when the collection does not hold it
   */
  public native int getItemPosition1(int id) throws VelmoraException;

  /**
   * Sorts the collection by one field.
   *
   * @param field the field
   * @throws VelmoraException when the field cannot sort
   */
  public native void setSorting1(GUID field) throws VelmoraException;

  /**
   * Sorts the collection by several fields.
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
   * @return the field, null when the collection is not sorted by fields
   * @throws VelmoraException when the collection is gone
   */
  public native GUID getSorting1() throws VelmoraException;

  /**
   * The sort fields.
   *
   * @return the fields, null when the collection is not sorted by fields
   * @throws VelmoraException when the collection is gone
   */
  public native GUID[] getMultiSortFieldUIDs1() throws VelmoraException;

  /**
   * The directions of the sort fields.
   *
   * @return the directions, null when the collection is not sorted by fields
   * @throws VelmoraException when the collection is gone
   */
  public native int[] getMultiSortDirections1() throws VelmoraException;

  /**
   * The direction of the first sort field.
   *
   * @return the direction, 0 when the collection is not sorted by fields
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
   * The layout of the collection's table.
   *
   * @return the layout
   * @throws VelmoraException when the collection is gone
   */
  public native Layout getLayout1() throws VelmoraException;

  /**
   * Tells the collection which fields its items will be read for, so that it fetches them together.
   *
   * @param fields the fields
   * @throws VelmoraException when the fields are not the table's
   */
  public native void updateWantedFields1(GUID[] fields) throws VelmoraException;

  /**
   * Catalogs one asset into the table; returns when the run has ended.
   *
   * @param run the run's GUID, which its events carry
   * @param asset the asset
   * @param setName the asset-handling set
   * @param name2 the run's second name
   * @param flags the cataloging flags
   * @param categories the categories every new record gets
   * @throws VelmoraException when the run fails
   */
  public native void catalogAsset1(GUID run, Asset asset, String setName, String name2, int flags, int[] categories)
      throws VelmoraException;

  /**
   * Catalogs assets into the table; returns when the run has ended.
   *
   * @param run the run's GUID, which its events carry
   * @param assets the assets
   * @param setName the asset-handling set
   * @param name2 the run's second name
   * @param flags the cataloging flags
   * @param categories the categories every new record gets
   * @throws VelmoraException when the run fails
   */
  public native void catalogAssets1(
      GUID run, AssetCollection assets, String setName, String name2, int flags, int[] categories) throws VelmoraException;

  /**
   * Catalogs the assets of items again.
   *
   * @param run the run's GUID
   * @param ids the items
   * @param setName the asset-handling set
   * @param name2 the run's second name
   * @param force update even unchanged assets
   * @param includeContained also the contained assets
   * @param deleteOrphans delete the contained items no longer contained
   * @param fields the fields to update, null for all
   * @return the items no longer contained, null when they were deleted
   * @throws VelmoraException when the run fails
   */
  public native int[] updateItems1(
      GUID run, int[] ids, String setName, String name2, boolean force, boolean includeContained, boolean deleteOrphans, GUID[] fields) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}
