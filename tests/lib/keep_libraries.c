/* Preloaded into the program under test: libraries are never unloaded, so that leak reports
   about memory that a driver allocated still name the driver (and its suppression applies). */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
