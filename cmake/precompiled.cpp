// Compiles the shared precompiled header once; every library and test reuses it.
