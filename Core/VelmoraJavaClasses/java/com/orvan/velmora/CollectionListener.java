package com.orvan.velmora;

/**
 * Hears the changes of item collections and multi-catalog collections: items added, changed, moved and deleted,
 * the content replaced and the sorting changed. Every method has the collection's
 * {@linkplain NativeObject#identity() identity} first and does nothing unless overridden. The methods are called on
 * the system's threads, several at once; they should return soon.
 */
public interface CollectionListener {
  /**
   * An item was added.
   *
   * @param collection the collection's identity
   * @param catalogID the item's catalog
   * @param itemID the item
   * @param index its position in the collection
   */
  default void itemAdded(long collection, int catalogID, int itemID, int index) {}

  /**
   * An item changed or moved.
   *
   * @param collection the collection's identity
   * @param catalogID the item's catalog
   * @param itemID the item, -1 for a move by position
   * @param oldIndex its position before
   * @param newIndex its position now
   * @param moved whether it moved
   * @param fields the fields that changed, empty for a move
   */
  default void itemUpdated(long collection, int catalogID, int itemID, int oldIndex, int newIndex, boolean moved,
      GUID[] fields) {}

  /**
   * An item was deleted or left the collection.
   *
   * @param collection the collection's identity
   * @param catalogID the item's catalog
   * @param itemID the item
   * @param index the position it had
   */
  default void itemDeleted(long collection, int catalogID, int itemID, int index) {}

  /**
   * The content changed as a whole (a search, for one).
   *
   * @param collection the collection's identity
   * @param catalogID the catalog concerned
   * @param count the number of items now
   */
  default void contentChanged(long collection, int catalogID, int count) {}

  /**
   * The sorting changed.
   *
   * @param collection the collection's identity
   * @param catalogID the catalog concerned
   * @param byFields whether the collection is now sorted by fields (else ordered by hand)
   * @param direction the overall direction
   * @param fields the sort fields, in key order
   * @param directions their directions
   */
  default void sortingChanged(long collection, int catalogID, boolean byFields, int direction, GUID[] fields,
      int[] directions) {}

  /**
   * A catalog joined a multi-catalog collection.
   *
   * @param collection the collection's identity
   * @param catalogID the catalog
   */
  default void catalogAdded(long collection, int catalogID) {}

  /**
   * A catalog left a multi-catalog collection.
   *
   * @param collection the collection's identity
   * @param catalogID the catalog
   */
  default void catalogRemoved(long collection, int catalogID) {}
}
