package com.orvan.velmora;

/** The tests' stand-in for a class that no case makes yet: it names the type of natives. */
public class RecordItemCollection {}
