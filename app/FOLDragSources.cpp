/*
 * Carries a cover's index through a drag as decimal text, written by FOLCoverMimeData and read
 * back by FOLCoverIndex.
 */
#include "FOLDragSources.h"

#include <QMimeData>

const char* const kFOLCoverMimeType = "Cover";

std::unique_ptr<QMimeData> FOLCoverMimeData(int index)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kFOLCoverMimeType), QByteArray::number(index));
    return data;
}

std::optional<int> FOLCoverIndex(const QMimeData* data)
{
    const QString type = QString::fromLatin1(kFOLCoverMimeType);
    if (!data || !data->hasFormat(type))
        return std::nullopt;
    bool ok = false;
    const int index = data->data(type).toInt(&ok);
    // Text that is no number, or a negative one such as "-1", counts as no cover.
    if (!ok || index < 0)
        return std::nullopt;
    return index;
}
