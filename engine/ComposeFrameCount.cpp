/*
 * Counts frames for the compose text on throwaway threads and keeps only the newest answer. Each
 * count() call gets a sequence number one higher than the last. Its result comes back through a
 * signal connected to this object, so it is applied in the GUI thread, and it is dropped when a
 * later request was already applied. The destructor waits for threads still running.
 */
#include "engine/ComposeFrameCount.h"

#include "codec/BuildMessageFramesThread.h"
#include "engine/ApplicationContext.h"
#include "engine/EngineLogging.h"
#include "settings/Configuration.h"

#include <QLoggingCategory>

ComposeFrameCount::ComposeFrameCount(ApplicationContext const& context, QObject* parent)
    : QObject{parent}, context_{context}
{
}

ComposeFrameCount::~ComposeFrameCount()
{
    // The counting threads are children; a thread may not go while it runs.
    for (auto* thread : findChildren<BuildMessageFramesThread*>(Qt::FindDirectChildrenOnly))
        thread->wait();
}

void ComposeFrameCount::noteComposeText(QString const& text)
{
    // Comparing with composeText_ means that returning to the last counted text clears the flag
    // again.
    composeTextChanged_ = text != composeText_;
    composeText_ = text;
}

void ComposeFrameCount::count(QString const& text, QString const& selectedCallsign, int submode)
{
    qCDebug(mainwindow_velox) << "refreshing text display...";
    auto const& config = context_.configuration();
    // The sequence is pre-incremented, so the first request is 1 and is accepted against the
    // initial lastApplied_ of 0.
    auto* const thread = new BuildMessageFramesThread{config.stored().my_callsign(),
                                                      config.my_grid().left(4),
                                                      selectedCallsign,
                                                      text,
                                                      !config.stored().avoid_forced_identify(),
                                                      false,
                                                      submode,
                                                      this,
                                                      ++lastRequested_};
    // Each thread is a child of this object and deletes itself once it finishes.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &BuildMessageFramesThread::sequencedResultReady, this,
            [this, text](quint64 sequence, QString const& received, int frames) {
                // For example, requests 1 and 2 are started and 2 finishes first, so lastApplied_
                // becomes 2. When the result of 1 arrives later, 1 < 2 and it is dropped.
                if (sequence < lastApplied_)
                    return;
                lastApplied_ = sequence;
                // The stored text is the one this count was made for, captured at request time,
                // not whatever was noted since.
                composeText_ = text;
                composeFrameCount_ = frames;
                composeTextChanged_ = false;
                emit counted(received, frames);
            });
    thread->start(QThread::InheritPriority);
}
