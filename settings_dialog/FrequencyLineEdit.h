#pragma once

#include "base/Radio.h"

#include <QLineEdit>

// A line editor of a frequency as megahertz text with six decimals. Its user
// property lets item views and the editor factory read and write it as Hz.
class FrequencyLineEdit final : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(Radio::Frequency frequency READ frequency WRITE frequency USER true)

public:
    explicit FrequencyLineEdit(QWidget* parent = nullptr);

    // The text in Hz; text that does not parse reads as 0.
    Radio::Frequency frequency() const;
    void frequency(Radio::Frequency);
};

// The same for a signed frequency difference.
class FrequencyDeltaLineEdit final : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(
        Radio::FrequencyDelta frequency_delta READ frequency_delta WRITE frequency_delta USER true)

public:
    explicit FrequencyDeltaLineEdit(QWidget* parent = nullptr);

    Radio::FrequencyDelta frequency_delta() const;
    void frequency_delta(Radio::FrequencyDelta);
};
