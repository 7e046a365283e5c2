package com.orvan.velmora;

/** The trigger test's stand-in for the Java API's server: the native connection's address. */
public final class Server {
  public final long address;

  public Server(long address) {
    this.address = address;
  }
}
