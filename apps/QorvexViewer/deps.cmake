# The viewer program's layer (main window, input routing, configuration files).
set(QORVEX_EXTRA_LIBS qorvex_viewer)
