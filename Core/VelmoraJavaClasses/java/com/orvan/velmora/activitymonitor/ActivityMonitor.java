package com.orvan.velmora.activitymonitor;

import com.orvan.velmora.NativeObject;
import com.orvan.velmora.Server;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.utils.EventRoute;
import com.orvan.velmora.utils.JPack;

/**
 * Watches a catalog server for an administrator: the server's activity, the client connections to its catalogs and
 * their details, and the disconnection of a client. A connection identifier holds the catalog in its upper 32 bits
 * and the connection's number in its lower 32.
 */
public final class ActivityMonitor extends NativeObject {
  /**
   * Hears a monitored server, on the system's threads; each method has the monitor's
   * {@linkplain NativeObject#identity() identity} first and does nothing unless overridden.
   */
  public interface Listener {
    /**
     * The server's activity changed.
     *
     * @param monitor the monitor's identity
     * @param activity the new activity value
     */
    default void activityChanged(long monitor, float activity) {}

    /**
     * The connections to one of the server's catalogs changed.
     *
     * @param monitor the monitor's identity
     */
    default void connectionsChanged(long monitor) {}
  }

  private static final EventRoute<Listener> EVENTS = new EventRoute<>();

  private ActivityMonitor() {
    super(0, ActivityMonitor::release);
  }

  private ActivityMonitor(Twin twin, long address) {
    super(twin, address);
  }

  private static void release(Twin twin, long address) throws VelmoraException {
    new ActivityMonitor(twin, address).finalizeNative1();
  }

  /**
   * A new monitor of a server.
   *
   * @param server the server connection
   * @return the monitor
   * @throws VelmoraException when it cannot be made
   */
  public static ActivityMonitor of(Server server) throws VelmoraException {
    ActivityMonitor monitor = new ActivityMonitor();
    monitor.initNative1(server);
    monitor.bound();
    return monitor;
  }

  /**
   * Hears this monitor until the listener is removed or this object is closed or collected.
   *
   * @param listener the listener
   */
  public void addListener(Listener listener) {
    long source = identity();
    EVENTS.add(source, listener);
    atRelease(() -> EVENTS.remove(source, listener));
  }

  /**
   * Stops hearing this monitor.
   *
   * @param listener the listener
   */
  public void removeListener(Listener listener) {
    EVENTS.remove(identity(), listener);
  }

  /**
   * Hears every monitor of the process.
   *
   * @param listener the listener
   */
  public static void addListenerForAll(Listener listener) {
    EVENTS.addForAll(listener);
  }

  /**
   * Stops hearing every monitor.
   *
   * @param listener the listener
   */
  public static void removeListenerForAll(Listener listener) {
    EVENTS.removeForAll(listener);
  }

  private static void fireActivityChanged(long source, float activity) {
    EVENTS.deliver(source, l -> l.activityChanged(source, activity));
  }

  private static void fireCatalogConnectionsChanged(long source) {
    EVENTS.deliver(source, l -> l.connectionsChanged(source));
  }

  // Binds this object to a new monitor of the server.
  private native void initNative1(Server server) throws VelmoraException;

  /**
   * The identifiers of the current connections to the server's catalogs.
   *
   * @return the identifiers
   * @throws VelmoraException when they cannot be had
   */
  public native long[] getConnectionIDs1() throws VelmoraException;

  /**
   * The details of a connection: 'CoID', 'CaID', 'CaNm', 'IVCo' (whether the server still knows it), 'UNam',
   * 'Hnam', 'IAdm', 'ToLg'.
   *
   * @param connection the connection's identifier
   * @return the record pack
   * @throws VelmoraException when the monitor does not know its catalog
   */
  public native JPack getConnectionInfo1(long connection) throws VelmoraException;

  /**
   * Disconnects a client from a catalog.
   *
   * @param connection the connection's identifier
   * @param delay seconds the client gets
   * @param message what it is told
   * @throws VelmoraException when it cannot be disconnected
   */
  public native void disconnectConnection1(long connection, int delay, String message) throws VelmoraException;

  private native void finalizeNative1() throws VelmoraException;
}
