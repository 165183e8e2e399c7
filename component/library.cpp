// The shared library is assembled from the engines' static libraries; the
// component layer's own entry points are added here.
