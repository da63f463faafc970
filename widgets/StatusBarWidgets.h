#pragma once

#include "base/Radio.h"

#include <QString>

class QDateTime;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

// Style sheet of the status bar's state label: 0 as built, 1 transmitting,
// 2 monitoring, 3 idle timeout; any other state gives no style.
QString status_label_style_sheet(int state);

// The status bar's name of a submode number: "VELOX Normal", "VELOX Fast",
// "VELOX 40 wpm", "VELOX Slow", "VELOX 60 wpm", and "VELOX" for any other.
QString submode_label(int submode);

// The clock line above the buttons for a drift-corrected UTC time: date, time
// and, when the clock runs with a drift, the drift as " (+120ms)"; a single
// blank instead when it does not.
QString clock_text(QDateTime const& now);

// Makes a toggle button's caption bold while it is checked and normal while it
// is not, by rewriting "font-weight:normal;" and "font-weight:bold;" in its
// style sheet.
void resetPushButtonToggleText(QPushButton* button);

// The main window's status bar: the state label, the last transmitted text,
// the configuration name, the submode, the frequency, the automatic-reply
// state, and on the right the period progress and the typing speed. The
// widgets belong to the status bar; the window writes them through the
// accessors and the setters below.
class StatusBarWidgets
{
public:
    // Creates the widgets and adds them to bar, in their order.
    StatusBarWidgets(QStatusBar* bar, int submode, bool autoReply);

    QLabel* statusLabel() const { return m_statusLabel; }
    QLabel* lastTxLabel() const { return m_lastTxLabel; }
    QLabel* configurationLabel() const { return m_configurationLabel; }
    QLabel* submodeLabel() const { return m_submodeLabel; }
    QLabel* frequencyLabel() const { return m_frequencyLabel; }
    QLabel* autoReplyLabel() const { return m_autoReplyLabel; }
    QProgressBar* progressBar() const { return m_progressBar; }
    QLabel* wpmLabel() const { return m_wpmLabel; }

    // The state label's text and its colours (status_label_style_sheet).
    void setState(int state, QString const& text);
    void setSubmode(int submode);
    void setAutoReply(bool on);
    // "Freq: " and the frequency in megahertz, as "14.078 000".
    void setFrequency(Radio::Frequency frequency);
    // While monitoring or transmitting the bar shows the seconds into the
    // current period of periodSeconds; otherwise it rests at 0.
    void setPeriodProgress(bool running, qint64 driftedMSecsSinceEpoch, int periodSeconds);
    // A passing notice in the bar, shown for five seconds.
    void showNotice(QString const& text);

private:
    QStatusBar* m_bar;
    QLabel* m_statusLabel;
    QLabel* m_lastTxLabel;
    QLabel* m_configurationLabel;
    QLabel* m_submodeLabel;
    QLabel* m_frequencyLabel;
    QLabel* m_autoReplyLabel;
    QProgressBar* m_progressBar;
    QLabel* m_wpmLabel;
};
