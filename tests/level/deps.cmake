set(QORVEX_EXTRA_LIBS qorvex_engine)
