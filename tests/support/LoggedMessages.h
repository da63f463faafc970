#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// Records the messages of one logging category for the life of the object, its
// debug messages too when asked; other categories go to the handler installed
// before. One recorder at a time.
class LoggedMessages
{
public:
    explicit LoggedMessages(const char* category, bool withDebug = false) : m_category(category)
    {
        current() = this;
        if (withDebug)
            QLoggingCategory::setFilterRules(m_category + ".debug=true");
        m_previous = qInstallMessageHandler(record);
    }
    ~LoggedMessages()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules({});
        current() = nullptr;
    }
    LoggedMessages(const LoggedMessages&) = delete;
    LoggedMessages& operator=(const LoggedMessages&) = delete;

    QStringList all;       // every recorded message, in order
    QStringList warnings;  // the warnings among them
    QStringList criticals; // the critical messages among them

private:
    static LoggedMessages*& current()
    {
        static LoggedMessages* recorder = nullptr;
        return recorder;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LoggedMessages* self = current();
        if (self && self->m_category == QLatin1String(context.category)) {
            self->all << message;
            if (type == QtWarningMsg)
                self->warnings << message;
            if (type == QtCriticalMsg)
                self->criticals << message;
        } else if (self && self->m_previous) {
            self->m_previous(type, context, message);
        }
    }

    QString m_category;
    QtMessageHandler m_previous = nullptr;
};
