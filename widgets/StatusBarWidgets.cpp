/*
 * Free functions turn state, submode, time and toggle state into style sheets or captions.
 * StatusBarWidgets creates each label through makeLabel with the status bar as parent, writes the
 * first texts through its own setters, then adds the labels from left to right and the progress
 * bar and speed label as permanent widgets on the right.
 */
#include "widgets/StatusBarWidgets.h"

#include "base/DriftingDateTime.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace {

QString blueStyle()
{
    return QStringLiteral("QLabel{background-color: %1; color: %2; border-radius: 6px; "
                          "padding: 2px 8px; border: 1px solid rgba(0,0,0,0.15)}")
        .arg(QStringLiteral("#6699ff"), QStringLiteral("#000000"));
}

QString progressBarStyle()
{
    auto const size =
        QStringLiteral("min-height:%1px; max-height:%1px; border-radius:%2px;").arg(10).arg(3);
    return QStringLiteral("QProgressBar {  border: 0px;  background-color: #ffffff;  "
                          "color: #000000;  text-align: center;  padding: 0px;  %1}"
                          "QProgressBar::chunk {  background-color: #a5cdff;  "
                          "border-radius: %2px;  %3}")
        .arg(size)
        .arg(3)
        .arg(QStringLiteral("min-height:%1px;").arg(10));
}

QLabel* makeLabel(QStatusBar* bar, int width, QString const& style)
{
    auto* const label = new QLabel{bar};
    // This is the same 18 px minimum height the progress bar gets.
    label->setMinimumSize(width, 18);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

} // namespace

QString status_label_style_sheet(int state)
{
    static char const* const colors[][2] = {
        {"#22ff22", "#000000"},
        {"#ff2222", "#000000"},
        {"#22ff22", "#000000"},
        {"#000000", "#ffffff"},
    };
    // setState sets this empty sheet as it is, which drops the label's own colours.
    if (state < 0 || state > 3)
        return {};
    return QStringLiteral("QLabel{background-color:%1; color:%2; border-radius:6px; "
                          "padding:2px 8px; border:1px solid rgba(0,0,0,0.15);}")
        .arg(QLatin1String(colors[state][0]), QLatin1String(colors[state][1]));
}

QString submode_label(int submode)
{
    switch (submode) {
    case 0:
        return QStringLiteral("VELOX Normal");
    case 1:
        return QStringLiteral("VELOX Fast");
    case 2:
        return QStringLiteral("VELOX 40 wpm");
    case 4:
        return QStringLiteral("VELOX Slow");
    case 8:
        return QStringLiteral("VELOX 60 wpm");
    // Only 0, 1, 2, 4 and 8 have names; 3, for one, gets plain "VELOX".
    default:
        return QStringLiteral("VELOX");
    }
}

QString clock_text(QDateTime const& now)
{
    qint64 const drift = DriftingDateTimeSingleton::getSingleton()->drift();
    auto time = now.time().toString(Qt::TextDate);
    // A negative drift brings its own minus sign, so only a positive one gets "+": 120 gives "
    // (+120ms)", and -35 gives " (-35ms)".
    if (drift != 0)
        time +=
            QStringLiteral(" (%1%2ms)").arg(drift > 0 ? QStringLiteral("+") : QString{}).arg(drift);
    else
        time += QLatin1Char(' ');
    // The C locale keeps the month abbreviation the same whatever the system language.
    return QLocale::c().toString(now.date(), QStringLiteral("yyyy MMM dd")) + QLatin1Char(' ') +
           time;
}

void resetPushButtonToggleText(QPushButton* button)
{
    // A style sheet that contains neither string is set back unchanged.
    auto style = button->styleSheet();
    if (button->isChecked())
        style.replace(QLatin1String("font-weight:normal;"), QLatin1String("font-weight:bold;"));
    else
        style.replace(QLatin1String("font-weight:bold;"), QLatin1String("font-weight:normal;"));
    button->setStyleSheet(style);
}

StatusBarWidgets::StatusBarWidgets(QStatusBar* bar, int submode, bool autoReply)
    : m_bar{bar}, m_statusLabel{makeLabel(bar, 150, status_label_style_sheet(0))},
      m_lastTxLabel{makeLabel(bar, 150, blueStyle())}, m_configurationLabel{makeLabel(bar, 80,
                                                                                      blueStyle())},
      m_submodeLabel{makeLabel(bar, 80, blueStyle())}, m_frequencyLabel{makeLabel(bar, 110,
                                                                                  blueStyle())},
      m_autoReplyLabel{makeLabel(bar, 110, blueStyle())}, m_progressBar{new QProgressBar{bar}},
      m_wpmLabel{makeLabel(bar, 120, blueStyle())}
{
    // setSubmode and setAutoReply can write here because members are built in declaration order,
    // so every label already exists.
    m_statusLabel->setText(QStringLiteral("Receiving"));
    m_configurationLabel->hide();
    setSubmode(submode);
    setAutoReply(autoReply);
    m_progressBar->setMinimumSize(100, 18);
    m_progressBar->setFormat(QStringLiteral("%v/%m"));
    m_progressBar->setStyleSheet(progressBarStyle());

    // The left-hand labels appear in this order; addPermanentWidget puts the progress bar and the
    // speed label at the right end.
    for (auto* label : {m_statusLabel, m_lastTxLabel, m_configurationLabel, m_submodeLabel,
                        m_frequencyLabel, m_autoReplyLabel}) {
        bar->addWidget(label);
    }
    bar->addPermanentWidget(m_progressBar);
    bar->addPermanentWidget(m_wpmLabel);
}

void StatusBarWidgets::setState(int state, QString const& text)
{
    m_statusLabel->setStyleSheet(status_label_style_sheet(state));
    m_statusLabel->setText(text);
}

void StatusBarWidgets::setSubmode(int submode)
{
    m_submodeLabel->setText(submode_label(submode));
}

void StatusBarWidgets::setAutoReply(bool on)
{
    m_autoReplyLabel->setText(QStringLiteral("Auto Reply: %1").arg(on ? "On" : "Off"));
}

void StatusBarWidgets::setFrequency(Radio::Frequency frequency)
{
    m_frequencyLabel->setText(
        QStringLiteral("Freq: %1").arg(Radio::pretty_frequency_MHz_string(frequency)));
}

void StatusBarWidgets::setPeriodProgress(bool running, qint64 driftedMSecsSinceEpoch,
                                         int periodSeconds)
{
    // Only the value is reset; the last maximum stays, so the bar reads 0 of that period until it
    // runs again.
    if (!running || periodSeconds <= 0) {
        m_progressBar->setValue(0);
        return;
    }
    m_progressBar->setMaximum(periodSeconds);
    // E.g. 1,000,012,345 ms with a 15 s period: 1,000,012 s % 15 = 7, so the bar shows 7/15.
    m_progressBar->setValue(int(driftedMSecsSinceEpoch / 1000 % periodSeconds));
}

void StatusBarWidgets::showNotice(QString const& text)
{
    m_bar->showMessage(text, 5000);
}
