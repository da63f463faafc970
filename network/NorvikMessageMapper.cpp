#include "network/NorvikMessageMapper.h"

NorvikMessageMapper::NorvikMessageMapper(NorvikMessageClient*, QObject* parent) : QObject{parent} {}

void NorvikMessageMapper::sendDecode(bool, QTime, int, float, unsigned, QString const&,
                                     QString const&, bool)
{
}
