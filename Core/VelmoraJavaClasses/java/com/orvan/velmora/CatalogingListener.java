package com.orvan.velmora;

/**
 * Hears the cataloging and update runs of item collections. Every method has the collection's
 * {@linkplain NativeObject#identity() identity} and the run's GUID first (the GUID the call that started the run was
 * given) and does nothing unless overridden. The methods are called on the system's threads, several at once.
 */
public interface CatalogingListener {
  /**
   * A run began.
   *
   * @param collection the collection's identity
   * @param run the run
   * @param purpose 0 cataloging new assets, 1 updating items
   */
  default void started(long collection, GUID run, int purpose) {}

  /**
   * A run ended.
   *
   * @param collection the collection's identity
   * @param run the run
   * @param canceled whether it was cancelled
   */
  default void finished(long collection, GUID run, boolean canceled) {}

  /**
   * The assets counted so far.
   *
   * @param collection the collection's identity
   * @param run the run
   * @param count the number counted
   */
  default void counting(long collection, GUID run, int count) {}

  /**
   * An asset got a new item.
   *
   * @param collection the collection's identity
   * @param run the run
   * @param number the asset's running number in the run
   * @param name the asset's name
   * @param itemID the new item, -1 when there is none
   */
  default void assetAdded(long collection, GUID run, int number, String name, int itemID) {}

  /**
   * An asset's item was updated.
   *
   * @param collection the collection's identity
   * @param run the run
   * @param number the asset's running number in the run
   * @param name the asset's name
   * @param itemID the item, -1 when there is none
   */
  default void assetUpdated(long collection, GUID run, int number, String name, int itemID) {}

  /**
   * An asset was passed over.
   *
   * @param collection the collection's identity
   * @param run the run
   * @param number the asset's running number in the run
   * @param name the asset's name
   */
  default void assetIgnored(long collection, GUID run, int number, String name) {}

  /**
   * An asset could not be cataloged.
   *
   * @param collection the collection's identity
   * @param run the run
   * @param number the asset's running number in the run
   * @param name the asset's name
   * @param error the text of the error
   */
  default void assetFailed(long collection, GUID run, int number, String name, String error) {}
}
