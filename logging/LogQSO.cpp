#include "logging/LogQSO.h"

LogQSO::LogQSO(QString const& title, QSettings*, Configuration const*, QWidget* parent)
    : QDialog{parent}
{
    setWindowTitle(title);
}

void LogQSO::acceptText(QString const&) {}
