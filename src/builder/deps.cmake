# The builder's window and picture import use Qt 6 Widgets; only the builder links it.
list(APPEND QORVEX_EXTRA_LIBS Qt6::Widgets)
# Qt's headers are large: precompiled, they keep the builder's files quick to compile. (Not the
# whole QtWidgets module: it brings GL/gl.h, which must not come before epoxy.)
target_precompile_headers(qorvex_builder PRIVATE <QWidget> <QPainter> <QImage> <QString> <QThread> <QDialog>)
