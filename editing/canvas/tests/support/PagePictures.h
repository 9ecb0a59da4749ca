#pragma once
// Picture files and the photo objects showing them that the canvas tests put on a page.
#include "CPaintPhoto.h"
#include "FOLDocument.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

// A picture of w x h pixels at that many dots per inch, in folder; its path.
inline QString writePicture(const QString& folder, const QString& name, int w, int h, int dpi = 72)
{
    const QString path = folder + "/" + name;
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::darkGreen);
    image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    EXPECT_TRUE(image.save(path));
    return path;
}

// A photo object of that kind (0 photo, 1 clip-art) on the page, showing the file.
inline CPaintPhoto* addPhotoObject(FOLDocument& page, const FOLRect& frame, const QString& file, int kind = 0)
{
    auto photo = std::make_shared<CPaintPhoto>(frame);
    photo->m_rcBaseRect = frame;
    photo->setPhotoFileName(file.toStdString());
    photo->m_nPaintImg = kind;
    page.Add(photo, false);
    return photo.get();
}
