# Qt 6 Widgets dialogs shared by the server and the gallery builder (the viewer never links Qt).
list(APPEND QORVEX_EXTRA_LIBS Qt6::Widgets)
