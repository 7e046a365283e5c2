package com.orvan.velmora.apitests;

import com.orvan.velmora.Server;
import com.orvan.velmora.VelmoraException;
import com.orvan.velmora.Velmora;
import java.io.File;

/**
 * The served installation the tests run against, as the native runner of the tests made it (JavaAPITest.cpp): the
 * catalog, its server's address, the administrator and the sample photos cataloged into it; and the runner's
 * controls of the server program and of the process's native objects.
 */
final class Installation {
  private Installation() {}

  static String property(String name) {
    String value = System.getProperty("velmora.test." + name);
    if (value == null) throw new IllegalStateException("the runner gave no velmora.test." + name);
    return value;
  }

  static String address() {
    return property("server");
  }

  static String login() {
    return property("login");
  }

  static String password() {
    return property("password");
  }

  static String catalog() {
    return property("catalog");
  }

  /** The number of sample photos cataloged, and so of records. */
  static int samples() {
    return Integer.parseInt(property("samples"));
  }

  /** The bound of a login's collections and of its server-side files that the runner gave the server. */
  static int loginBound() {
    return Integer.parseInt(property("loginBound"));
  }

  static File serverLog() {
    return new File(property("serverLog"));
  }

  /** Starts the system with the runner's application folder; again after a stop. */
  static synchronized void start() {
    Velmora.start(property("home"));
  }

  static Server connect() throws VelmoraException {
    start();
    return Server.connect(address(), login(), password());
  }

  /** Kills the server program at once (SIGKILL); returns when it is gone. */
  static native void killServer();

  /** Starts the server program again; returns once it serves. */
  static native void startServer();

  /** The native objects of the class library alive in this process. */
  static native int liveNativeObjects();
}
