// A library that serves no classes: loading it as a class's server fails.
extern "C" __attribute__((visibility("default"))) int ComPlainLibraryValue() { return 1; }
