/*
 * Streams the spectrum kind by its key name and registers the waterfall's types with Qt's
 * meta-type system.
 */
#include "waterfall/WF.h"

#include "waterfall/Palette.h"

#include "rig/EnumKeyStream.h"

#include <QMetaType>

namespace WF {

QDataStream& operator<<(QDataStream& stream, Spectrum spectrum)
{
    return write_enum_key(stream, spectrum);
}

QDataStream& operator>>(QDataStream& stream, Spectrum& spectrum)
{
    return read_enum_key(stream, spectrum);
}

void register_types()
{
    qRegisterMetaType<Spectrum>("WF::Spectrum");
    qRegisterMetaType<Palette::Colours>("WF::Palette::Colours");
}

} // namespace WF
