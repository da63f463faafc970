// Closing and destroying the main window, and the FFTW wisdom file.

#include "app/UI_Constructor.h"

#include "dsp/fft.h"
#include "logging/LogQSO.h"
#include "modem/TxLoop.h"
#include "ui_UI_Constructor.h"
#include "widgets/StatusBarWidgets.h"

#include <QCloseEvent>

void UI_Constructor::closeEvent(QCloseEvent* event)
{
    m_network.closing();
    m_valid = false;
    m_config.transceiver_offline();
    writeSettings();
    m_engine.stationClock.stop();
    emit finished();
    QMainWindow::closeEvent(event);
}

UI_Constructor::~UI_Constructor()
{
    // A running loop announces its end as it is destroyed, after the members it
    // would reach through the buttons are gone: nothing listens to it any more.
    m_engine.cqLoop.disconnect();
    m_engine.hbLoop.disconnect();
    veloxcore::fft::export_wisdom(wisdomFileName(m_config).constData());
    stopThreads();
    m_idleTracker.unwatch(this);
}

void UI_Constructor::stopThreads()
{
    // Strictly one after another, each finished before the next is asked; the
    // objects moved to a thread are deleted as it finishes.
    m_network.stop();
    m_audio.stop();
}

QByteArray wisdomFileName(Configuration const& configuration)
{
    return configuration.dataFilePath(QStringLiteral("skyloom_wisdom.dat")).toLocal8Bit();
}
