/* For measurement only, never linked into anything: preloaded, it makes
 * fdatasync and fsync succeed without syncing, so that a benchmark run shows
 * what the data sync before a replacing rename, and the sync of an appended
 * update, cost. See bench/DocEditBench.cpp and bench/DocSaveBench.cpp. */
int fdatasync(int fd);
int fsync(int fd);

int fdatasync(int fd) {
    (void)fd;
    return 0;
}

int fsync(int fd) {
    (void)fd;
    return 0;
}
