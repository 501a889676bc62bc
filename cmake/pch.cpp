// The libraries' precompiled header is built from this otherwise empty source.
