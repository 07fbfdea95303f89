// The shared library is assembled from the layer targets; this file only
// gives the target a translation unit of its own.
