/* For measurement only, never linked into anything: preloaded, it makes
 * fdatasync succeed without syncing, so that a benchmark run shows what the
 * data sync before a replacing rename costs. See bench/DocEditBench.cpp. */
int fdatasync(int fd);

int fdatasync(int fd) {
    (void)fd;
    return 0;
}
