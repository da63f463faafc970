#pragma once

#include <QDataStream>
#include <QList>

#include <utility>

// Reads a list in the form Qt writes lists (a 32-bit count, then the items) one
// item at a time, so that what it takes is bounded by the bytes the stream
// holds. Qt's own reader first reserves room for the count it reads, which in a
// damaged settings value can be gigabytes. A list cut short reads as empty, as
// with Qt's reader.
template <typename Item> QDataStream& read_list(QDataStream& in, QList<Item>& items)
{
    items.clear();
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        Item item;
        in >> item;
        if (in.status() != QDataStream::Ok) {
            items.clear();
            break;
        }
        items.append(std::move(item));
    }
    return in;
}
