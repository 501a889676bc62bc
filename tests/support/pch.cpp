// The test programs' precompiled header is built from this otherwise empty source.
