package com.orvan.velmora.activitymonitor;

import com.orvan.velmora.Server;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.fixtures.EventLog;
import com.orvan.velmora.utils.JPack;

/**
 * The tests' stand-in for the Java API's activity monitor, which Java makes and binds: the natives, and fire
 * methods that log "<kind> <source> <arguments>".
 */
public final class ActivityMonitor {
  public long m_native;

  public static final EventLog events = new EventLog();

  public static void fireActivityChanged(long source, float activity) {
    events.record("fireActivityChanged", "activity " + source + " " + Float.floatToIntBits(activity));
  }

  public static void fireCatalogConnectionsChanged(long source) {
    events.record("fireCatalogConnectionsChanged", "connections " + source);
  }

  public native void initNative1(Server server) throws VelmoraException;

  public native long[] getConnectionIDs1() throws VelmoraException;

  public native JPack getConnectionInfo1(long connection) throws VelmoraException;

  public native void disconnectConnection1(long connection, int delay, String message) throws VelmoraException;

  public native void finalizeNative1() throws VelmoraException;
}
