#pragma once

// Enumerations that the settings file and queued signals carry are streamed by
// their key names, not their values, so that a stored file stays readable when
// an enumeration is renumbered. The form is a QDataStream C string: a 32-bit
// length that counts the terminating NUL, the bytes and the NUL; a value without
// a key is written as length 0.

#include <QDataStream>
#include <QMetaEnum>
#include <QString>

#include <memory>

template <typename E> QDataStream& write_enum_key(QDataStream& stream, E value)
{
    return stream << QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value));
}

// A name that is not a key, or a missing one, reads as the first enumerator.
template <typename E> QDataStream& read_enum_key(QDataStream& stream, E& value)
{
    char* raw = nullptr;
    stream >> raw;
    std::unique_ptr<char[]> key{raw};
    auto const meta = QMetaEnum::fromType<E>();
    bool ok = false;
    int const found = key ? meta.keyToValue(key.get(), &ok) : -1;
    value = static_cast<E>(ok ? found : meta.value(0));
    return stream;
}

template <typename E> QString enum_key_string(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value)));
}
