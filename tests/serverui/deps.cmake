# The window tests drive the widgets with QTest.
list(APPEND QORVEX_EXTRA_LIBS Qt6::Test)
