#include "views/MessagePanel.h"

MessagePanel::MessagePanel(QString const&, QWidget* parent) : QWidget{parent} {}

void MessagePanel::refresh() {}
