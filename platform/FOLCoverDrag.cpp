/*
 * Turns a thumbnail drag into a short text payload and back. The writer stores three fields under
 * one MIME type, and the reader accepts them in any order but yields a drag only when all three
 * parse and the process matches. Both sides must agree on the bases: SOURCE is hexadecimal, the
 * other two decimal.
 */
#include "FOLCoverDrag.h"

#include <QCoreApplication>
#include <QMimeData>

#include <limits>

const char* const kFOLCoverMimeType = "Cover";

// "INDEX=<n>;SOURCE=<grid>;PROCESS=<pid>", plain ASCII.
std::unique_ptr<QMimeData> FOLCoverMimeData(int index, const QObject* grid)
{
    auto data = std::make_unique<QMimeData>();
    const QByteArray payload = "INDEX=" + QByteArray::number(index) + ";SOURCE=" +
                               QByteArray::number(quint64(reinterpret_cast<quintptr>(grid)), 16) + ";PROCESS=" +
                               QByteArray::number(QCoreApplication::applicationPid());
    data->setData(QString::fromLatin1(kFOLCoverMimeType), payload);
    return data;
}

std::optional<FOLCoverDrag> FOLCoverDragOf(const QMimeData* data)
{
    const QString type = QString::fromLatin1(kFOLCoverMimeType);
    if (!data || !data->hasFormat(type))
        return std::nullopt;
    const QByteArray payload = data->data(type);
    if (payload.size() > 128)
        return std::nullopt;
    std::optional<qint64> index, process;
    std::optional<quint64> source;
    for (const QByteArray& field : payload.split(';')) {
        const qsizetype eq = field.indexOf('=');
        // Refuses a field without '=' or with an empty key; a trailing ';' leaves an empty last
        // field, so it refuses the whole payload too.
        if (eq <= 0)
            return std::nullopt;
        const QByteArray key = field.left(eq), value = field.mid(eq + 1);
        bool ok = false;
        if (key == "INDEX")
            index = value.toLongLong(&ok);
        else if (key == "SOURCE")
            source = value.toULongLong(&ok, 16);
        else if (key == "PROCESS")
            process = value.toLongLong(&ok);
        else
            ok = true; // a later field this reader does not know
        if (!ok)
            return std::nullopt;
    }
    // The grid's address means something only in the process that wrote it. The upper bound keeps
    // the int cast below exact: 2147483648 is refused.
    if (!index || !source || !process || *index < 0 || *index > std::numeric_limits<int>::max() ||
        *process != QCoreApplication::applicationPid())
        return std::nullopt;
    FOLCoverDrag drag;
    drag.index = int(*index);
    drag.source = quintptr(*source);
    return drag;
}
