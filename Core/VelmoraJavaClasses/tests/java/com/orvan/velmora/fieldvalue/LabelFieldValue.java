package com.orvan.velmora.fieldvalue;

/** The tests' stand-in for a value class that no case makes yet: it names the type of natives. */
public class LabelFieldValue {}
