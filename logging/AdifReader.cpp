#include "AdifReader.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

// Longest length text taken as a number; anything longer is malformed.
constexpr qsizetype maxLengthDigits = 9;

constexpr QStringView endOfRecord = u"<eor>";
constexpr QStringView endOfHeader = u"<eoh>";

class Reader
{
public:
    explicit Reader(QStringView text) : m_text{text} {}

    AdifReader::Result run()
    {
        qsizetype pos = 0;
        while (pos < m_text.size()) {
            qsizetype const open = m_text.indexOf(u'<', pos);
            if (open < 0)
                break;
            qsizetype tagStart = open;
            qsizetype close = open + 1;
            // A '<' before the closing '>' means the earlier one was stray text.
            for (; close < m_text.size() && m_text[close] != u'>'; ++close) {
                if (m_text[close] == u'<')
                    tagStart = close;
            }
            if (close == m_text.size()) {
                problem(QStringLiteral("unterminated tag at offset %1").arg(tagStart));
                break;
            }
            pos = close + 1;
            QStringView const tag = m_text.sliced(tagStart + 1, close - tagStart - 1);
            qsizetype const colon = tag.indexOf(u':');
            if (colon < 0)
                marker(tag.trimmed());
            else
                pos = field(tag.first(colon).trimmed(), tag.sliced(colon + 1), pos);
        }
        if (!m_fields.isEmpty()) {
            problem(QStringLiteral("the last record has no <EOR>"));
            endRecord();
        }
        return std::move(m_result);
    }

private:
    void marker(QStringView name)
    {
        if (name.compare(u"EOR", Qt::CaseInsensitive) == 0) {
            endRecord();
        } else if (name.compare(u"EOH", Qt::CaseInsensitive) == 0) {
            // Fields before the end of the header belong to the header.
            if (m_result.records.isEmpty())
                m_fields.clear();
            else
                problem(QStringLiteral("<EOH> after the first record"));
        }
        // Any other bare tag is text between fields.
    }

    // Reads the field whose tag holds name and, after its colon, rest; its value
    // starts at valueStart. Returns where reading goes on.
    qsizetype field(QStringView name, QStringView rest, qsizetype valueStart)
    {
        // A second colon introduces the data-type indicator, which is not used.
        qsizetype const typeColon = rest.indexOf(u':');
        QStringView const lengthText = (typeColon < 0 ? rest : rest.first(typeColon)).trimmed();
        if (name.isEmpty()) {
            problem(QStringLiteral("field without a name at offset %1").arg(valueStart));
            return valueStart;
        }
        qsizetype length = -1;
        if (!lengthText.isEmpty() && lengthText.size() <= maxLengthDigits) {
            length = 0;
            for (QChar const c : lengthText) {
                if (c < u'0' || c > u'9') {
                    length = -1;
                    break;
                }
                length = length * 10 + (c.unicode() - u'0');
            }
        }
        if (length < 0) {
            problem(QStringLiteral("field %1 has no valid length").arg(name));
            m_fields.append({name.toString(), {}});
            return valueStart;
        }
        qsizetype const available = m_text.size() - valueStart;
        if (length > available) {
            problem(QStringLiteral("the value of field %1 is cut off by the end of the input")
                        .arg(name));
            length = available;
        }
        if (qsizetype const end = nextRecordStart(valueStart, length); end >= 0) {
            problem(QStringLiteral("the value of field %1 runs into the next record").arg(name));
            length = end - valueStart;
        }
        m_fields.append({name.toString(), m_text.sliced(valueStart, length).toString()});
        return valueStart + length;
    }

    // Where the value declared at [start, start + length) meets the end of its
    // record: the first "<EOR>" that begins inside it where the declared length
    // cannot be right. That is one followed, after blanks and line ends only, by
    // a field tag; and any of them when the value, taken whole, would run past a
    // field tag after the marker, or would end where no value can. Whatever
    // stands between the marker and the next record is then text between
    // records. -1 when the value holds no such place.
    qsizetype nextRecordStart(qsizetype start, qsizetype length)
    {
        // A marker that the declared end cuts in two counts as well.
        QStringView const span =
            m_text.sliced(start, std::min(length + endOfRecord.size() - 1, m_text.size() - start));
        qsizetype const first = span.indexOf(endOfRecord, 0, Qt::CaseInsensitive);
        if (first < 0 || first >= length)
            return -1;
        qsizetype const end = start + length;
        if (!valueMayEndAt(end) || firstFieldTag(start + first + endOfRecord.size()) < end)
            return start + first;
        for (qsizetype at = first; at >= 0 && at < length;
             at = span.indexOf(endOfRecord, at + 1, Qt::CaseInsensitive)) {
            qsizetype next = start + at + endOfRecord.size();
            while (next < m_text.size() && m_text[next].isSpace())
                ++next;
            if (isFieldTag(next))
                return start + at;
        }
        return -1;
    }

    // Whether a value can end at pos: after blanks and line ends, the input ends
    // there or a field tag, "<EOR>" or "<EOH>" follows.
    bool valueMayEndAt(qsizetype pos) const
    {
        while (pos < m_text.size() && m_text[pos].isSpace())
            ++pos;
        QStringView const rest = m_text.sliced(pos);
        return rest.isEmpty() || rest.startsWith(endOfRecord, Qt::CaseInsensitive) ||
               rest.startsWith(endOfHeader, Qt::CaseInsensitive) || isFieldTag(pos);
    }

    // Where the first field tag at or after from begins; the input's size when
    // none does. The last answer is kept: values are read in input order, so
    // each part of the input is searched once.
    qsizetype firstFieldTag(qsizetype from)
    {
        if (from < m_fieldTagSearchedFrom || from > m_fieldTag) {
            m_fieldTagSearchedFrom = from;
            m_fieldTag = m_text.size();
            for (qsizetype at = m_text.indexOf(u'<', from); at >= 0;
                 at = m_text.indexOf(u'<', at + 1)) {
                if (isFieldTag(at)) {
                    m_fieldTag = at;
                    break;
                }
            }
        }
        return m_fieldTag;
    }

    // Whether a tag "<NAME:LENGTH>" or "<NAME:LENGTH:TYPE>" with a name and a
    // number for its length starts at pos.
    bool isFieldTag(qsizetype pos) const
    {
        auto const at = [this](qsizetype i) { return i < m_text.size() ? m_text[i] : QChar{}; };
        if (at(pos) != u'<')
            return false;
        qsizetype i = pos + 1;
        auto const nameChar = [](QChar c) {
            return !c.isNull() && !c.isSpace() && c != u'<' && c != u'>' && c != u':';
        };
        while (nameChar(at(i)))
            ++i;
        if (i == pos + 1 || at(i) != u':')
            return false;
        qsizetype const digits = ++i;
        while (at(i) >= u'0' && at(i) <= u'9')
            ++i;
        if (i == digits)
            return false;
        if (at(i) == u':') {
            do
                ++i;
            while (nameChar(at(i)));
        }
        return at(i) == u'>';
    }

    void endRecord()
    {
        if (!m_fields.isEmpty())
            m_result.records.append({std::move(m_fields)});
        m_fields.clear();
    }

    void problem(QString description)
    {
        if (m_result.problemCount++ < AdifReader::describedProblems)
            m_result.problems.append(std::move(description));
    }

    QStringView m_text;
    // The last search for a field tag: none begins in [from, tag).
    qsizetype m_fieldTagSearchedFrom = 0;
    qsizetype m_fieldTag = -1;
    QList<AdifReader::Field> m_fields; // of the record being read
    AdifReader::Result m_result;
};

} // namespace

QString AdifReader::Record::value(QStringView name) const
{
    for (auto const& field : fields) {
        if (name.compare(field.name, Qt::CaseInsensitive) == 0)
            return field.value;
    }
    return {};
}

AdifReader::Result AdifReader::read(QByteArray const& bytes)
{
    QStringDecoder decode{QStringDecoder::Utf8}; // drops a leading byte-order mark
    QString const text = decode(bytes);
    return read(QStringView{text});
}

AdifReader::Result AdifReader::read(QStringView text)
{
    if (text.startsWith(QChar::ByteOrderMark))
        text = text.sliced(1);
    return Reader{text}.run();
}
