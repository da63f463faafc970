#pragma once

#include <QLabel>

// A window that shows a text file in a chosen font. A file that cannot be read
// gives a warning box and leaves the window empty.
class HelpTextWindow : public QLabel
{
public:
    HelpTextWindow(QString const& title, QString const& fileName, QFont const& font,
                   QWidget* parent = nullptr);
};
