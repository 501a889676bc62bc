/* The C tests' precompiled header is built from this otherwise empty source. */
