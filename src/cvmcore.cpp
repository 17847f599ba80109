// cvmcore carries the layer libraries; this file keeps it a real static library.
