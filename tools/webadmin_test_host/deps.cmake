# The test host's game server hosts the test support's fixture map in its engine folders, and its
# game clients are the support's client simulators.
set(QORVEX_EXTRA_LIBS qorvex_test_support)
